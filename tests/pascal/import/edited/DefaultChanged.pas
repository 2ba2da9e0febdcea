unit LevelBar;

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs;

const
    WM_LEVEL = WM_APP + 1;

type
  TLevelBar = class(TCustomControl)
  private
    { Private Declarations }
    FLevel: Integer;
    FCaption2: string;
    FOnLevelChange: TNotifyEvent;
  protected
    { Protected Declarations }
    procedure Loaded; override;
    procedure SetLevel(Value: Integer);
    function GetCaption2: string;
    procedure WMLEVEL(var Message: TMessage); message WM_LEVEL;
    procedure LevelChange; virtual;
  public
    { Public Declarations }
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure Reset; 
  published
    { Published Declarations }
    property Level: Integer read FLevel write SetLevel default 25;
    property Caption2: string read GetCaption2 write FCaption2;
    property OnLevelChange: TNotifyEvent read FOnLevelChange write FOnLevelChange;
    property OnClick;
  end;

procedure Register;

implementation

procedure TLevelBar.Loaded;
begin
  inherited Loaded;
  {component specific initialization code, etc.}
end;{Loaded}

procedure TLevelBar.SetLevel(Value: Integer);
begin
  if FLevel <> Value then
      FLevel := Value;
end;{SetLevel}

function TLevelBar.GetCaption2: string;
begin
  Result := FCaption2;
end;{GetCaption2}

procedure TLevelBar.WMLEVEL(var Message: TMessage);
begin
  {custom message handling code}
end;{WMLEVEL}

procedure TLevelBar.LevelChange;
begin
  if Assigned(FOnLevelChange) then
    FOnLevelChange(Self);
end;{LevelChange}

constructor TLevelBar.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FLevel := 25;
  {Add any other initialization code here}
end;{Create}

destructor TLevelBar.Destroy;
begin
  {Add any cleanup code here}
  inherited Destroy;
end;{Destroy}

procedure TLevelBar.Reset;
begin
  {Method implementation code}
end;{Reset}

procedure Register;
begin
  {Register component and add to Samples page in VCL}
  RegisterComponents('Samples', [TLevelBar]);
end;{Register}


end.
