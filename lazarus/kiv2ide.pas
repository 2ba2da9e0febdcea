{ This file was automatically created by Lazarus. Do not edit!
  This source is only used to compile and install the package.
 }

unit kiv2ide;

{$warn 5023 off : no warning about unused units}
interface

uses
  Kiv2IdeExpert, LazarusPackageIntf;

implementation

procedure Register;
begin
  RegisterUnit('Kiv2IdeExpert', @Kiv2IdeExpert.Register);
end;

initialization
  RegisterPackage('kiv2ide', @Register);
end.
