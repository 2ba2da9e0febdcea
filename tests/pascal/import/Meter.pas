unit Meter;

{$mode delphi}{$H+}

// A level meter, written by hand: its own types and event, a message of
// its own, accessors shared by two properties and a helper-free body style.

interface

uses
  Classes, SysUtils, LResources, Forms, Controls, Graphics, Dialogs, LCLType, LCLIntf,
  LMessages;

const
  WM_METERTICK = LM_USER + 7;
  MaxLevel = 100;

type
  TMeterStyle = (msBar, msDots);
  TLevelEvent = procedure(Sender: TObject; OldLevel, NewLevel: Integer) of object;

  TMeter = class(TCustomControl)
  private
    FLevel: Integer;
    FStyle: TMeterStyle;
    FMarks: array of Integer;
    FOnLevel: TLevelEvent;
    procedure SetLevel(Value: Integer);
    function GetMark(Index: Integer): Integer;
    procedure SetMark(Index: Integer; Value: Integer);
  protected
    procedure Paint; override;
    procedure DoLevel(OldLevel: Integer); virtual;
    procedure WMMeterTick(var Message: TLMessage); message WM_METERTICK;
  public
    constructor Create(AOwner: TComponent); override;
    { Moves the level by Delta, within 0..MaxLevel. }
    procedure Step(Delta: Integer = 1);
    property Marks[Index: Integer]: Integer read GetMark write SetMark;
  published
    property Level: Integer read FLevel write SetLevel default 0;
    property Style: TMeterStyle read FStyle write FStyle default msBar;
    property OnLevel: TLevelEvent read FOnLevel write FOnLevel;
    property Align;
    property OnClick;
  end;

procedure Register;

implementation

{ TMeter }

constructor TMeter.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  SetLength(FMarks, 4);
  Width := 120; // wide enough for the dots
  Height := 16;
end;

procedure TMeter.SetLevel(Value: Integer);
var
  Old: Integer;
begin
  if Value < 0 then Value := 0;
  if Value > MaxLevel then Value := MaxLevel;
  if Value = FLevel then
    Exit;
  Old := FLevel;
  FLevel := Value;
  DoLevel(Old);
  Invalidate;
end;

function TMeter.GetMark(Index: Integer): Integer;
begin
  Result := FMarks[Index];
end;

procedure TMeter.SetMark(Index: Integer; Value: Integer);
begin
  FMarks[Index] := Value;
end;

procedure TMeter.Paint;
begin
  (* The bar: filled up to the level. *)
  Canvas.Rectangle(0, 0, Width * FLevel div MaxLevel, Height);
end;

procedure TMeter.DoLevel(OldLevel: Integer);
begin
  if Assigned(FOnLevel) then
    FOnLevel(Self, OldLevel, FLevel);
end;

procedure TMeter.WMMeterTick(var Message: TLMessage);
begin
  Step(Message.WParam);
end;

procedure TMeter.Step(Delta: Integer);
begin
  Level := Level + Delta;
end;

procedure Register;
begin
  RegisterComponents('Meters', [TMeter]);
end;

end.
