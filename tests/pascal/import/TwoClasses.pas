unit TwoClasses;

{$mode delphi}{$H+}

interface

uses
  Classes, SysUtils, LResources, Forms, Controls, Graphics, Dialogs, LCLType, LCLIntf, LMessages,
  StdCtrls;

type
  TBlinkLabel = class;

  TBlinker = class(TComponent)
  private
    type
      TPhase = (phOn, phOff);
    const
      DefaultRate = 500;
    class var
      Instances: Integer;
  private
    FPhase: TPhase;
    FTarget: TBlinkLabel;
  public
    constructor Create(AOwner: TComponent); override;
    property Target: TBlinkLabel read FTarget write FTarget;
  end;

  TBlinkLabel = class(TLabel)
  private
    FBlinker: TBlinker;
    FRate: Cardinal;
    procedure SetRate(const Value: Cardinal);
  protected
    procedure Loaded; override;
  public
    constructor Create(AOwner: TComponent); override;
    destructor Destroy; override;
  published
    property Rate: Cardinal read FRate write SetRate default 500;
    property OnMouseEnter;
  end;

procedure Register;

implementation

var
  Created: Integer = 0;

constructor TBlinker.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  Inc(Instances);
end;

// The label follows.

procedure TBlinkLabel.SetRate(const Value: Cardinal);
begin
  if FRate <> Value then
      FRate := Value;
end;{SetRate}

procedure TBlinkLabel.Loaded;
begin
  inherited Loaded;
end;{Loaded}

constructor TBlinkLabel.Create(AOwner: TComponent);
begin
  inherited Create(AOwner);
  FRate := 500;
  FBlinker := TBlinker.Create(Self);
  Inc(Created);
end;{Create}

destructor TBlinkLabel.Destroy;
begin
  FBlinker.Free;
  inherited Destroy;
end;{Destroy}

procedure Register;
begin
  {Register component and add to Samples page in LCL}
  RegisterComponents('Samples', [TBlinkLabel]);
end;{Register}

initialization
  {$I twoclasses.lrs}
finalization
  Created := 0;
end.
