{ Writes reference streams of the binary property format with Free Pascal's TWriter, for the
  filer tests of platform/vcl. Run make-filer-fixtures.sh; it writes testdata/filer/. }
program MakeFilerFixtures;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils;

type
  { Opens the writer's protected WriteProperties to this program. }
  TFixtureWriter = class(TWriter)
  end;

  TShade = (shRed, shGreen, shBlue);
  TShades = set of TShade;

  TInner = class(TPersistent)
  private
    FCount: Integer;
    FCaption: string;
  published
    property Count: Integer read FCount write FCount default 0;
    property Caption: string read FCaption write FCaption;
  end;

  TSampleItem = class(TCollectionItem)
  private
    FValue: Integer;
  published
    property Value: Integer read FValue write FValue;
  end;

  TSample = class(TPersistent)
  private
    FSmall, FMedium, FLarge, FNegative, FFixed: Integer;
    FShade: TShade;
    FShades: TShades;
    FFlag: Boolean;
    FRatio: Extended;
    FWhen: TDateTime;
    FName, FLongText: string;
    FInner: TInner;
    FItems: TCollection;
    procedure SetInner(Value: TInner);
    procedure SetItems(Value: TCollection);
  public
    constructor Create;
    destructor Destroy; override;
  published
    property Small: Integer read FSmall write FSmall default 0;
    property Medium: Integer read FMedium write FMedium default 0;
    property Large: Integer read FLarge write FLarge default 0;
    property Negative: Integer read FNegative write FNegative;
    property Fixed: Integer read FFixed;
    property Shade: TShade read FShade write FShade default shRed;
    property Shades: TShades read FShades write FShades;
    property Flag: Boolean read FFlag write FFlag default False;
    property Ratio: Extended read FRatio write FRatio;
    property When: TDateTime read FWhen write FWhen;
    property Name: string read FName write FName;
    property LongText: string read FLongText write FLongText;
    property Inner: TInner read FInner write SetInner;
    property Items: TCollection read FItems write SetItems;
  end;

constructor TSample.Create;
begin
  inherited Create;
  FInner := TInner.Create;
  FItems := TCollection.Create(TSampleItem);
end;

procedure TSample.SetInner(Value: TInner);
begin
  FInner.Assign(Value);
end;

procedure TSample.SetItems(Value: TCollection);
begin
  FItems.Assign(Value);
end;

destructor TSample.Destroy;
begin
  FItems.Free;
  FInner.Free;
  inherited Destroy;
end;

procedure Save(Sample: TSample; const FileName: string);
var
  Stream: TMemoryStream;
  Writer: TFixtureWriter;
begin
  Stream := TMemoryStream.Create;
  try
    Writer := TFixtureWriter.Create(Stream, 4096);
    try
      Writer.WriteSignature;
      Writer.WriteString('TSample');
      Writer.WriteListBegin;
      Writer.WriteProperties(Sample);
      Writer.WriteListEnd;
      Writer.WriteFloat(1.5);
      Writer.WriteFloat(0.1);
      Writer.WriteDate(39448.75);
      Writer.WriteInteger(-200);
    finally
      Writer.Free;
    end;
    Stream.SaveToFile(FileName);
  finally
    Stream.Free;
  end;
end;

var
  Sample: TSample;
  Dir: string;
begin
  Dir := ParamStr(1);
  Sample := TSample.Create;
  try
    Save(Sample, Dir + '/defaults.bin');
    Sample.Small := -5;
    Sample.Medium := 1000;
    Sample.Large := 100000;
    Sample.Negative := -40000;
    Sample.Shade := shBlue;
    Sample.Shades := [shRed, shBlue];
    Sample.Flag := True;
    Sample.Ratio := 0.375;
    Sample.When := 45000.5;
    Sample.Name := 'caf' + #$E9;
    Sample.LongText := StringOfChar('x', 300);
    Sample.Inner.Count := 7;
    Sample.Inner.Caption := 'in';
    TSampleItem(Sample.Items.Add).Value := 1;
    TSampleItem(Sample.Items.Add).Value := 0;
    Save(Sample, Dir + '/values.bin');
  finally
    Sample.Free;
  end;
end.
