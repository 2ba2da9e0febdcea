{ Prints the outline of each unit named on the command line as Free Pascal's own parser
  (fcl-passrc) reads it, in the line format of the parser tests' Outline, so that the tests can
  hold Kiv2's parser against it. Each unit is parsed standalone: a tree container whose lookups
  find nothing, no implicit uses, no resource or include file read. Each unit's lines follow a line "== <file>"; a unit the parser
  refuses gets "error <message>" instead. }
program passrc_outline;

{$mode objfpc}{$H+}

uses
  SysUtils, Classes, PasTree, PScanner, PParser;

type
  TEngine = class(TPasTreeContainer)
  public
    function CreateElement(AClass: TPTreeElement; const AName: String; AParent: TPasElement;
      AVisibility: TPasMemberVisibility; const ASourceFilename: String;
      ASourceLinenumber: Integer): TPasElement; override;
    function FindElement(const AName: String): TPasElement; override;
  end;

  // Resources and include files are not read: {$R *.RES} is taken for a resource without a
  // handler (ignored), and a missing {$I ...} file for an empty one.
  TResolver = class(TFileResolver)
  public
    function FindResourceFileName(const AFileName: string): String; override;
    function FindIncludeFile(const AName: string): TLineReader; override;
  end;

function TResolver.FindResourceFileName(const AFileName: string): String;
begin
  Result := AFileName;
end;

function TResolver.FindIncludeFile(const AName: string): TLineReader;
begin
  Result := inherited FindIncludeFile(AName);
  if Result = nil then
    Result := TStringStreamLineReader.Create(AName, '');
end;

function TEngine.CreateElement(AClass: TPTreeElement; const AName: String; AParent: TPasElement;
  AVisibility: TPasMemberVisibility; const ASourceFilename: String;
  ASourceLinenumber: Integer): TPasElement;
begin
  Result := AClass.Create(AName, AParent);
  Result.Visibility := AVisibility;
  Result.SourceFilename := ASourceFilename;
  Result.SourceLinenumber := ASourceLinenumber;
end;

function TEngine.FindElement(const AName: String): TPasElement;
begin
  Result := nil;
end;

const
  VisibilityNames: array[TPasMemberVisibility] of string = ('default', 'private', 'protected',
    'public', 'published', 'automated', 'strictprivate', 'strictprotected');

function TypeName(T: TPasType): string;
begin
  if T = nil then
    Exit('-');
  if T is TPasArrayType then
  begin
    if (T.Name <> '') or (TPasArrayType(T).IndexRange <> '') or
       (Length(TPasArrayType(T).Ranges) > 0) then
      Exit('*');
    if TPasArrayType(T).ElType = nil then
      Exit('array of const');
    if TPasArrayType(T).ElType.Name = '' then
      Exit('*');
    Exit('array of ' + TPasArrayType(T).ElType.Name);
  end;
  if T.Name = '' then
    Exit('*');
  Result := T.Name;
end;

function Params(Args: TFPList): string;
const
  Modifiers: array[TArgumentAccess] of string = ('', 'const ', 'var ', 'out ', 'constref ');
var
  I: Integer;
  A: TPasArgument;
begin
  Result := '';
  for I := 0 to Args.Count - 1 do
  begin
    A := TPasArgument(Args[I]);
    if I > 0 then
      Result := Result + ';';
    Result := Result + Modifiers[A.Access] + A.Name + ':' + TypeName(A.ArgType);
  end;
  Result := '(' + Result + ')';
end;

function KindName(P: TPasProcedure): string;
begin
  if P is TPasConstructor then
    Result := 'constructor'
  else if P is TPasDestructor then
    Result := 'destructor'
  else if P is TPasClassFunction then
    Result := 'class-function'
  else if P is TPasClassProcedure then
    Result := 'class-procedure'
  else if P is TPasFunction then
    Result := 'function'
  else
    Result := 'procedure';
end;

function Heading(P: TPasProcedure): string;
const
  Compared: array[0..9] of record
    Modifier: TProcedureModifier;
    Name: string;
  end = ((Modifier: pmAbstract; Name: 'abstract'), (Modifier: pmAssembler; Name: 'assembler'),
    (Modifier: pmDynamic; Name: 'dynamic'), (Modifier: pmExternal; Name: 'external'),
    (Modifier: pmForward; Name: 'forward'), (Modifier: pmInline; Name: 'inline'),
    (Modifier: pmOverload; Name: 'overload'), (Modifier: pmOverride; Name: 'override'),
    (Modifier: pmReintroduce; Name: 'reintroduce'), (Modifier: pmVirtual; Name: 'virtual'));
var
  Mods: TStringList;
  I: Integer;
  ResultType: string;
begin
  Mods := TStringList.Create;
  try
    Mods.UseLocale := False;
    Mods.CaseSensitive := True;
    for I := Low(Compared) to High(Compared) do
      if Compared[I].Modifier in P.Modifiers then
        Mods.Add(Compared[I].Name);
    if pmMessage in P.Modifiers then
      Mods.Add('message=' + P.MessageName);
    Mods.Sort;
    ResultType := '-';
    if P.ProcType is TPasFunctionType then
      ResultType := TypeName(TPasFunctionType(P.ProcType).ResultEl.ResultType);
    Mods.Delimiter := ' ';
    Mods.StrictDelimiter := True;
    Result := Format('%s %s %d %s %s [%s]', [KindName(P), P.Name, P.SourceLinenumber,
      Params(P.ProcType.Args), ResultType, Mods.DelimitedText]);
  finally
    Mods.Free;
  end;
end;

function TypeKind(T: TPasType): string;
begin
  if T is TPasProcedureType then
    Result := 'procedural'
  else if T is TPasPointerType then
    Result := 'pointer'
  else if (T is TPasClassType) and TPasClassType(T).IsForward then
    Result := 'forward'
  else if (T is TPasClassType) and (TPasClassType(T).ObjKind = okClass) then
    Result := 'class'
  else if T is TPasRecordType then
    Result := 'record'
  else
    Result := 'other';
end;

procedure PrintClass(C: TPasClassType);
var
  I: Integer;
  E: TPasElement;
  Pr: TPasProperty;
  Args: string;
begin
  WriteLn('class ', C.Name, ' ', TypeName(C.AncestorType));
  for I := 0 to C.Members.Count - 1 do
  begin
    E := TPasElement(C.Members[I]);
    if E is TPasProperty then
    begin
      Pr := TPasProperty(E);
      Args := '-';
      if Pr.Args.Count > 0 then
        Args := Params(Pr.Args);
      WriteLn(Format('property %s %s %s %d %s %s r=%s w=%s s=%s d=%d nd=%d da=%d',
        [C.Name, VisibilityNames[Pr.Visibility], Pr.Name, Pr.SourceLinenumber, Args,
         TypeName(Pr.VarType), Pr.ReadAccessorName, Pr.WriteAccessorName,
         Pr.StoredAccessorName, Ord(Pr.DefaultExpr <> nil), Ord(Pr.IsNodefault),
         Ord(Pr.IsDefault)]));
    end
    else if E is TPasProcedure then
      WriteLn('method ', C.Name, ' ', VisibilityNames[E.Visibility], ' ',
        Heading(TPasProcedure(E)))
    else if (E is TPasVariable) and not (E is TPasConst) and
            not (vmClass in TPasVariable(E).VarModifiers) then
      WriteLn(Format('field %s %s %s %d %s', [C.Name, VisibilityNames[E.Visibility], E.Name,
        E.SourceLinenumber, TypeName(TPasVariable(E).VarType)]));
  end;
end;

procedure PrintModule(M: TPasModule);
var
  I: Integer;
  E: TPasElement;
  Uses_: string;
begin
  WriteLn('unit ', M.Name);
  Uses_ := '';
  for I := 0 to Length(M.InterfaceSection.UsesClause) - 1 do
  begin
    if I > 0 then
      Uses_ := Uses_ + ',';
    Uses_ := Uses_ + M.InterfaceSection.UsesClause[I].Name;
  end;
  WriteLn('uses ', Uses_);
  for I := 0 to M.InterfaceSection.Declarations.Count - 1 do
  begin
    E := TPasElement(M.InterfaceSection.Declarations[I]);
    if E is TPasConst then
      WriteLn('const ', E.Name, ' ', E.SourceLinenumber)
    else if E is TPasType then
    begin
      WriteLn('type ', E.Name, ' ', TypeKind(TPasType(E)), ' ', E.SourceLinenumber);
      if TypeKind(TPasType(E)) = 'class' then
        PrintClass(TPasClassType(E));
    end
    else if E is TPasProcedure then
      WriteLn('heading ', Heading(TPasProcedure(E)));
  end;
  for I := 0 to M.ImplementationSection.Declarations.Count - 1 do
  begin
    E := TPasElement(M.ImplementationSection.Declarations[I]);
    if E is TPasProcedure then
      WriteLn('routine ', KindName(TPasProcedure(E)), ' ', E.Name, ' ', E.SourceLinenumber,
        ' ', E.SourceEndLinenumber);
  end;
  if M.InitializationSection <> nil then
    WriteLn('initialization');
  if M.FinalizationSection <> nil then
    WriteLn('finalization');
end;

function ParseFile(const FileName: string): TPasModule;
var
  Engine: TEngine;
  Resolver: TResolver;
  Scanner: TPascalScanner;
  Parser: TPasParser;
begin
  Engine := TEngine.Create;
  Resolver := TResolver.Create;
  Scanner := TPascalScanner.Create(Resolver);
  Parser := TPasParser.Create(Scanner, Resolver, Engine);
  try
    Resolver.AddIncludePath(ExtractFilePath(FileName));
    Parser.ImplicitUses.Clear;
    // Without it, every routine is looked up among the ones before it: quadratic.
    Parser.Options := Parser.Options + [po_NoOverloadedProcs, po_IgnoreUnknownResource,
      po_KeepClassForward];
    // Setting the parser's options resets the scanner's, its mode with them.
    Scanner.SetCompilerMode('DELPHI');
    Scanner.OpenFile(FileName);
    Parser.ParseMain(Result);
  finally
    Parser.Free;
    Scanner.Free;
    Resolver.Free;
    Engine.Free;
  end;
end;

var
  I: Integer;
  M: TPasModule;
begin
  for I := 1 to ParamCount do
  begin
    WriteLn('== ', ParamStr(I));
    try
      M := ParseFile(ParamStr(I));
      PrintModule(M);
      M.Release;
    except
      on E: Exception do
        WriteLn('error ', StringReplace(E.Message, LineEnding, ' ', [rfReplaceAll]));
    end;
  end;
end.
