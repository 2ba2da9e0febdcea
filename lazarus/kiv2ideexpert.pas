{ Kiv2 in the Lazarus IDE: File > New > Kiv2 Component... runs the Kiv2 wizard as the IDE's
  expert (kiv2 --expert) and opens the unit it exports in the source editor. }
unit Kiv2IdeExpert;

{$mode objfpc}{$H+}

interface

uses
  Classes, SysUtils, Process, Pipes, Controls, Dialogs, ExtCtrls, FileUtil, LazFileUtils,
  LazFileCache, Laz2_XMLCfg, MenuIntf, LazIDEIntf, SrcEditorIntf, ProjectIntf, IDEDialogs;

const
  // Names a file to which the package appends what it does, for tests; unset, it writes nothing.
  TraceVariable = 'KIV2IDE_TRACE';
  OptionsFileName = 'kiv2ide.xml';
  ProgramPathKey = 'Program/Path/Value';

procedure Register;

// The kiv2 program to run: the one the options keep while it exists, else the one on PATH;
// '' when there is neither.
function FindKiv2Program(const Stored: string): string;

implementation

type
  { One run of the wizard at a time. The IDE goes on painting and working while the wizard's
    window is up: a timer drains the program's pipes and notices its end, instead of a wait. }
  TKiv2Run = class(TComponent)
  private
    FProcess: TProcess;
    FTimer: TTimer;
    FOut, FErr: string;
    procedure Drain;
    procedure TimerTick(Sender: TObject);
    procedure Finished;
    procedure HandOver(const UnitFile: string);
  public
    destructor Destroy; override;
    procedure Start(const Kiv2, Dir: string);
    function Running: boolean;
  end;

var
  MenuCommand: TIDEMenuCommand = nil;
  CurrentRun: TKiv2Run = nil;

procedure Trace(const Event: string);
var
  Path, Line: string;
  F: TFileStream;
begin
  Path := GetEnvironmentVariable(TraceVariable);
  if Path = '' then
    Exit;
  // Milliseconds of the monotonic clock, which the tests read too.
  Line := IntToStr(GetTickCount64) + ' ' + Event + LineEnding;
  try
    if FileExists(Path) then
      F := TFileStream.Create(Path, fmOpenWrite or fmShareDenyNone)
    else
      F := TFileStream.Create(Path, fmCreate);
    try
      F.Seek(0, soEnd);
      F.WriteBuffer(Line[1], Length(Line));
    finally
      F.Free;
    end;
  except
    // A trace that cannot be written must not disturb the user's work.
  end;
end;

function OptionsPath: string;
begin
  Result := AppendPathDelim(LazarusIDE.GetPrimaryConfigPath) + OptionsFileName;
end;

function ReadStoredProgram: string;
var
  Config: TXMLConfig;
begin
  Result := '';
  if not FileExists(OptionsPath) then
    Exit;
  Config := TXMLConfig.Create(OptionsPath);
  try
    Result := Config.GetValue(ProgramPathKey, '');
  finally
    Config.Free;
  end;
end;

procedure StoreProgram(const Path: string);
var
  Config: TXMLConfig;
begin
  Config := TXMLConfig.Create(OptionsPath);
  try
    Config.SetDeleteValue(ProgramPathKey, Path, '');
    Config.Flush;
  finally
    Config.Free;
  end;
end;

function FindKiv2Program(const Stored: string): string;
begin
  if (Stored <> '') and FileIsExecutable(Stored) then
    Exit(Stored);
  Result := FindDefaultExecutablePath('kiv2');
end;

// Asks where kiv2 is when neither the options nor PATH know it, and keeps the answer.
function LocateKiv2: string;
var
  Dialog: TOpenDialog;
begin
  Result := FindKiv2Program(ReadStoredProgram);
  if Result <> '' then
    Exit;
  if IDEQuestionDialog('Kiv2',
    'The program kiv2 is not on your PATH. Show the IDE where it is?',
    mtConfirmation, [mrYes, 'Locate kiv2...', mrCancel]) <> mrYes then
    Exit;
  Dialog := TOpenDialog.Create(nil);
  try
    Dialog.Title := 'Where is kiv2?';
    Dialog.Options := Dialog.Options + [ofFileMustExist];
    if Dialog.Execute and FileIsExecutable(Dialog.FileName) then begin
      Result := Dialog.FileName;
      StoreProgram(Result);
    end;
  finally
    Dialog.Free;
  end;
end;

// The directory new projects and units go to: the active project's, if it has been saved.
function ProjectDirectory: string;
var
  Project: TLazProject;
begin
  Result := '';
  Project := LazarusIDE.ActiveProject;
  if (Project <> nil) and not Project.IsVirtual then
    Result := ExtractFilePath(Project.ProjectInfoFile);
end;

{ TKiv2Run }

destructor TKiv2Run.Destroy;
begin
  // The IDE is closing while the wizard is up: the wizard goes too, its records already on disk.
  if Running then
    FProcess.Terminate(1);
  FProcess.Free;
  inherited Destroy;
end;

function TKiv2Run.Running: boolean;
begin
  Result := (FProcess <> nil) and FProcess.Running;
end;

procedure TKiv2Run.Start(const Kiv2, Dir: string);
begin
  FreeAndNil(FProcess);
  FOut := '';
  FErr := '';
  FProcess := TProcess.Create(nil);
  FProcess.Executable := Kiv2;
  FProcess.Parameters.Add('--expert');
  FProcess.Parameters.Add('--target');
  FProcess.Parameters.Add('lcl');
  if Dir <> '' then begin
    FProcess.Parameters.Add('--dir');
    FProcess.Parameters.Add(Dir);
  end;
  FProcess.Options := [poUsePipes];
  FProcess.Execute;
  Trace('started ' + Kiv2 + ' ' + FProcess.Parameters.DelimitedText);
  if FTimer = nil then begin
    FTimer := TTimer.Create(Self);
    FTimer.Interval := 15;
    FTimer.OnTimer := @TimerTick;
  end;
  FTimer.Enabled := True;
end;

procedure TKiv2Run.Drain;

  procedure ReadFrom(Stream: TInputPipeStream; var Text: string);
  var
    Count, Start: integer;
  begin
    Count := Stream.NumBytesAvailable;
    if Count <= 0 then
      Exit;
    Start := Length(Text);
    SetLength(Text, Start + Count);
    SetLength(Text, Start + Stream.Read(Text[Start + 1], Count));
  end;

begin
  ReadFrom(FProcess.Output, FOut);
  ReadFrom(FProcess.Stderr, FErr);
end;

procedure TKiv2Run.TimerTick(Sender: TObject);
begin
  Drain;
  if FProcess.Running then
    Exit;
  FTimer.Enabled := False;
  Drain;
  Finished;
end;

procedure TKiv2Run.Finished;
var
  UnitFile: string;
begin
  Trace('finished ' + IntToStr(FProcess.ExitCode));
  MenuCommand.Enabled := True;
  case FProcess.ExitCode of
    0: begin
      UnitFile := Trim(FOut);
      if Pos(LineEnding, UnitFile) > 0 then
        UnitFile := Copy(UnitFile, 1, Pos(LineEnding, UnitFile) - 1);
      HandOver(UnitFile);
    end;
    1: if Trim(FErr) <> '' then // closed without an export, or an error on the way
        IDEMessageDialog('Kiv2', Trim(FErr), mtError, [mbOK]);
  else
    IDEMessageDialog('Kiv2', Format('kiv2 ended with exit code %d.%s%s',
      [FProcess.ExitCode, LineEnding, Trim(FErr)]), mtError, [mbOK]);
  end;
end;

procedure TKiv2Run.HandOver(const UnitFile: string);
var
  Editor: TSourceEditorInterface;
  Project: TLazProject;
  FirstLine: string;
begin
  // The IDE trusts its cache of directory listings until its window is activated again; the
  // file was written while the wizard's window had the focus.
  InvalidateFileStateCache;
  if LazarusIDE.DoOpenEditorFile(UnitFile, -1, -1,
    [ofOnlyIfExists, ofRegularFile, ofAddToRecent]) <> mrOK then begin
    Trace('not-opened ' + UnitFile);
    Exit;
  end;
  SourceEditorManagerIntf.ShowActiveWindowOnTop(True);
  Editor := SourceEditorManagerIntf.ActiveEditor;
  FirstLine := '';
  if (Editor <> nil) and (Editor.LineCount > 0) then
    FirstLine := Editor.Lines[0];
  if Editor <> nil then
    Trace('opened ' + Editor.FileName + ' | ' + FirstLine)
  else
    Trace('opened no editor');
  Project := LazarusIDE.ActiveProject;
  if (Editor = nil) or (Project = nil) or
    (Project.FindFile(UnitFile, [pfsfOnlyProjectFiles]) <> nil) then
    Exit;
  // The IDE's own Add Editor File to Project, which asks first and sees to the search path and
  // the uses clause of the project's main source.
  if LazarusIDE.DoAddUnitToProject(Editor) = mrOK then
    Trace('added ' + UnitFile)
  else
    Trace('not-added ' + UnitFile);
end;

procedure NewKiv2Component(Sender: TObject);
var
  Kiv2, Dir: string;
begin
  Trace('command');
  if (CurrentRun <> nil) and CurrentRun.Running then
    Exit;
  Kiv2 := LocateKiv2;
  if Kiv2 = '' then
    Exit;
  Dir := ProjectDirectory;
  if CurrentRun = nil then
    CurrentRun := TKiv2Run.Create(LazarusIDE.OwningComponent);
  try
    CurrentRun.Start(Kiv2, Dir);
    MenuCommand.Enabled := False;
  except
    on E: Exception do
      IDEMessageDialog('Kiv2', Format('Cannot run %s: %s', [Kiv2, E.Message]), mtError, [mbOK]);
  end;
end;

type
  // Tells a test whether the IDE compiled the project, the exported unit with it.
  TBuildTrace = class
    procedure Finished(Sender: TObject; BuildSuccessful: boolean);
  end;

procedure TBuildTrace.Finished(Sender: TObject; BuildSuccessful: boolean);
begin
  Trace('built ' + BoolToStr(BuildSuccessful, 'ok', 'failed'));
end;

var
  BuildTrace: TBuildTrace = nil;

procedure Register;
begin
  MenuCommand := RegisterIDEMenuCommand(itmFileNew, 'Kiv2Component', 'Kiv2 Component...',
    nil, @NewKiv2Component);
  MenuCommand.Hint := 'Runs the Kiv2 wizard and opens the component unit it exports';
  if GetEnvironmentVariable(TraceVariable) <> '' then begin
    BuildTrace := TBuildTrace.Create;
    LazarusIDE.AddHandlerOnProjectBuildingFinished(@BuildTrace.Finished);
  end;
  Trace('registered');
end;

finalization
  BuildTrace.Free;
end.
