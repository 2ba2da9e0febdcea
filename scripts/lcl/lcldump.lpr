{ Dumps the run-time type information of the LCL's palette components: the classes of their
  ancestor chains with units, parents and own published properties, the method types of those
  properties, the palette pages in registration order, and the catalogue's own type names
  (lcltypes.inc, written by scripts/lcl_catalogue.py) resolved by the compiler; the unit
  lclchecks, written beside it, overrides the catalogue's dispatch methods, so that it compiles
  only if they are right.
  scripts/lcl_catalogue.py compares this output with data/lcl.cat. }
program lcldump;

{$mode objfpc}{$H+}

uses
  Interfaces, Classes, SysUtils, TypInfo, LazarusPackageIntf, RegisterLCL, lclchecks,
  {$I lcluses.inc};

var
  Registered: TFPList;    // palette component classes in registration order
  Dumped: TFPList;        // classes already written
  Methods: TFPList;       // method types already written
  CurrentUnit: string;

function Addr(P: Pointer): string;
begin
  Result := '$' + HexStr(P);
end;

procedure RegisterPage(const Page: string; ComponentClasses: array of TComponentClass);
var
  C: TComponentClass;
begin
  for C in ComponentClasses do
  begin
    WriteLn('component ', CurrentUnit, ' ', C.ClassName, ' ', Page);
    Registered.Add(C);
  end;
end;

type
  TRegistrar = class
    procedure RegisterOneUnit(const TheUnitName: string; RegisterProc: TRegisterProc);
  end;

procedure TRegistrar.RegisterOneUnit(const TheUnitName: string; RegisterProc: TRegisterProc);
begin
  CurrentUnit := TheUnitName;
  RegisterProc();
end;

function ReadShort(var P: PByte): ShortString;
begin
  Result := PShortString(P)^;
  Inc(P, Length(Result) + 1);
end;

procedure DumpMethod(T: PTypeInfo);
const
  Flags: array[TParamFlag] of string = ('var', 'const', 'array', 'address', 'reference', 'out',
    'constref', 'hidden', 'high', 'self', 'vmt', 'result');
var
  D: PTypeData;
  P: PByte;
  I: Integer;
  F: TParamFlag;
  ParamFlags: TParamFlags;
  S, Name, TypeName: string;
begin
  if Methods.IndexOf(T) >= 0 then
    Exit;
  Methods.Add(T);
  D := GetTypeData(T);
  WriteLn('method ', T^.Name, ' ', GetEnumName(TypeInfo(TMethodKind), Ord(D^.MethodKind)), ' ',
    Addr(T));
  P := PByte(@D^.ParamList[0]);
  for I := 1 to D^.ParamCount do
  begin
    Move(P^, ParamFlags, SizeOf(ParamFlags));
    Inc(P, SizeOf(ParamFlags));
    Name := ReadShort(P);
    TypeName := ReadShort(P);
    S := '';
    for F in TParamFlag do
      if F in ParamFlags then
        S := S + Flags[F] + ',';
    if S = '' then
      S := '-';
    WriteLn('  param ', Name, ' ', TypeName, ' ', S);
  end;
  if D^.MethodKind in [mkFunction, mkClassFunction] then
    WriteLn('  result ', ReadShort(P));
end;

procedure DumpClass(C: TClass);
var
  T: PTypeInfo;
  D: PTypeData;
  Props: PPropData;
  Prop: PPropInfo;
  I: Integer;
  Parent: string;
begin
  if (C = nil) or (Dumped.IndexOf(C) >= 0) then
    Exit;
  DumpClass(C.ClassParent);
  Dumped.Add(C);
  if C.ClassParent = nil then
    Parent := 'nil'
  else
    Parent := C.ClassParent.ClassName;
  T := PTypeInfo(C.ClassInfo);
  if T = nil then
  begin
    WriteLn('class ', C.ClassName, ' ', Parent, ' ', C.UnitName);
    Exit;
  end;
  D := GetTypeData(T);
  WriteLn('class ', C.ClassName, ' ', Parent, ' ', D^.UnitName);
  Props := PClassData(D)^.PropertyTable;
  for I := 0 to Props^.PropCount - 1 do
  begin
    Prop := Props^.Prop[I];
    WriteLn('  prop ', Prop^.Name, ' ', Prop^.PropType^.Name, ' ',
      GetEnumName(TypeInfo(TTypeKind), Ord(Prop^.PropType^.Kind)), ' ', Addr(Prop^.PropType));
  end;
  for I := 0 to Props^.PropCount - 1 do
  begin
    Prop := Props^.Prop[I];
    if Prop^.PropType^.Kind = tkMethod then
      DumpMethod(Prop^.PropType);
  end;
end;

procedure DumpType(const Name: string; T: PTypeInfo);
begin
  WriteLn('type ', Name, ' ', T^.Name, ' ', GetEnumName(TypeInfo(TTypeKind), Ord(T^.Kind)), ' ',
    Addr(T));
  if T^.Kind = tkMethod then
    DumpMethod(T);
end;

var
  I: Integer;
begin
  Registered := TFPList.Create;
  Dumped := TFPList.Create;
  Methods := TFPList.Create;
  RegisterComponentsProc := @RegisterPage;
  RegisterUnitProc := @TRegistrar.Create.RegisterOneUnit;
  RegisterLCLBase;
  for I := 0 to RegisteredPackages.Count - 1 do
  begin
    WriteLn('package ', PRegisteredPackage(RegisteredPackages[I])^.Name);
    PRegisteredPackage(RegisteredPackages[I])^.RegisterProc();
  end;
  for I := 0 to Registered.Count - 1 do
    DumpClass(TClass(Registered[I]));
  {$I lcltypes.inc}
end.
