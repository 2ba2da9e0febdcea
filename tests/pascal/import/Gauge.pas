unit Gauge;

{ A gauge written by hand: every comment form, strings with quotes and
  control characters, an asm routine, nested statements. }

interface

uses
  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs,
  ExtCtrls;

const
  WM_GAUGESTEP = WM_APP + 1;
  GaugeTitle = 'Gauge''s ' + #13#10'title'^I;
  Limits: array[0..1] of Integer = (0, 100);

type
  TGaugeKind = (gkHorizontal, gkVertical, gkPie);
  TStepEvent = procedure(Sender: TObject; var Step: Integer;
    const Reason: string) of object;
  PGaugeRange = ^TGaugeRange;
  TGaugeRange = packed record
    Low, High: Integer;
    case Kind: TGaugeKind of
      gkHorizontal: (Width: Integer);
      gkPie: (Angle: Double; Full: Boolean);
  end;

  (* The gauge itself. *)
  TGauge = class(TGraphicControl)
  private
    FKind: TGaugeKind;
    FProgress: Integer; // 0..100
    FRange: TGaugeRange;
    FCaptions: array[0..3] of string;
    FOnStep: TStepEvent;
    function GetCaption(Index: Integer): string;
    procedure SetCaption(Index: Integer; const Value: string);
    procedure SetProgress(Value: Integer);
    function IsKindStored: Boolean;
  protected
    procedure Paint; override;
    procedure DoStep(var Step: Integer); dynamic;
    procedure WMGaugeStep(var Message: TMessage); message WM_GAUGESTEP;
    procedure CMColorChanged(var Message: TMessage); message CM_COLORCHANGED;
    function Clamp(Value: Integer; Low: Integer = 0; High: Integer = 100): Integer; virtual;
    procedure Rescale; virtual; abstract;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
    procedure StepBy(Delta: Integer); overload;
    procedure StepBy(const Reason: string); overload;
    class function Version: Integer;
    procedure Fill(var Buffer; Count: Integer; out Written: Integer);
    property Captions[Index: Integer]: string read GetCaption write SetCaption; default;
    property Percent: Integer read FProgress;
    property Title: string index 2 read GetCaption write SetCaption;
  published
    property Kind: TGaugeKind read FKind write FKind stored IsKindStored default gkHorizontal;
    property Progress: Integer read FProgress write SetProgress nodefault;
    property OnStep: TStepEvent read FOnStep write FOnStep;
    property Color;
    property OnClick;
  end;

procedure Register;

implementation

{$R *.RES}

function TGauge.GetCaption(Index: Integer): string;
begin
  Result := FCaptions[Index];
end;{GetCaption}

procedure TGauge.SetCaption(Index: Integer; const Value: string);
begin
  if FCaptions[Index] <> Value then
  begin
    FCaptions[Index] := Value; { not "end" }
    Invalidate;
  end;
end;{SetCaption}

procedure TGauge.SetProgress(Value: Integer);
var
  Old: Integer;
begin
  Old := FProgress;
  FProgress := Clamp(Value);
  case FKind of
    gkHorizontal, gkVertical:
      if Old <> FProgress then
        Invalidate;
    gkPie:
      begin
        try
          Invalidate;
        except
          on E: Exception do
            raise;
        end;
      end;
  else
    ;
  end;
end;

function TGauge.IsKindStored: Boolean;
begin
  Result := FKind <> gkHorizontal;
end;

procedure TGauge.Paint;
const
  Marks: array[0..2] of string = ('begin', 'end', 'case');
var
  R: record
    Left, Right: Integer;
  end;
  procedure Frame(const Caption: string);
  begin
    Canvas.TextOut(0, 0, Caption + #13 + '''');
  end;
begin
  R.Left := 0;
  R.Right := Width;
  Frame(Marks[FProgress mod 3]);
  // end
end;{Paint}

procedure TGauge.DoStep(var Step: Integer);
begin
  if Assigned(FOnStep) then
    FOnStep(Self, Step, 'step');
end;

procedure TGauge.WMGaugeStep(var Message: TMessage);
begin
  StepBy(Message.WParam);
  inherited;
end;

procedure TGauge.CMColorChanged(var Message: TMessage);
begin
  inherited;
  Invalidate;
end;

function TGauge.Clamp(Value: Integer; Low: Integer = 0; High: Integer = 100): Integer;
begin
  if Value < Low then
    Result := Low
  else if Value > High then
    Result := High
  else
    Result := Value;
end;

constructor TGauge.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FRange.Low := Limits[0];
  FRange.High := Limits[1];
  Width := 100;
end;{Create}

destructor TGauge.Destroy;
begin
  inherited Destroy;
end;{Destroy}

procedure TGauge.StepBy(Delta: Integer);
begin
  DoStep(Delta);
  Progress := Progress + Delta;
end;

procedure TGauge.StepBy(const Reason: string);
begin
  StepBy(1);
end;

class function TGauge.Version: Integer;
asm
  MOV EAX, 2
end;

procedure TGauge.Fill(var Buffer; Count: Integer; out Written: Integer);
begin
  FillChar(Buffer, Count, 0);
  Written := Count;
end;

procedure Register;
begin
  RegisterComponents('Samples', [TGauge]);
end;{Register}

initialization
  RegisterClass(TGauge);
end.
