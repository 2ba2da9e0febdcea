unit MyEdit;

{$mode delphi}{$H+}

interface

uses
  Classes, SysUtils, LResources, Forms, Controls, Graphics, Dialogs, LCLType, LCLIntf, LMessages,
  StdCtrls;

type
  TMyEdit = class(TEdit)
  private
    { Private Declarations }
  protected
    { Protected Declarations }
    procedure Loaded; override;
  public
    { Public Declarations }
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    { Published Declarations }
  end;

procedure Register;

implementation

procedure TMyEdit.Loaded;
begin
  inherited Loaded;
  {component specific initialization code, etc.}
end;{Loaded}

constructor TMyEdit.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  {Add any other initialization code here}
end;{Create}

destructor TMyEdit.Destroy;
begin
  {Add any cleanup code here}
  inherited Destroy;
end;{Destroy}

procedure Register;
begin
  {Register component and add to Samples page in LCL}
  RegisterComponents('Samples', [TMyEdit]);
end;{Register}


end.
