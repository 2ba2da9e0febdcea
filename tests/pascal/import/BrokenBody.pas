unit BrokenBody;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  StdCtrls;

type
  TMyEdit = class(TEdit)
  private
    { Private Declarations }
    FValue: Integer;
    procedure SetValue(Value: Integer);
  published
    { Published Declarations }
    property Value: Integer read FValue write SetValue default 0;
  end;

procedure Register;

implementation

procedure TMyEdit.SetValue(Value: Integer);
begin
  if FValue <> Value then
      FValue := ;
end;{SetValue}

procedure Register;
begin
  {Register component and add to Samples page in VCL}
  RegisterComponents('Samples', [TMyEdit]);
end;{Register}


end.
