unit Opennings_1;

interface

uses SysUtils,  Windows, Classes, Math, Opennings;

procedure FillOpenning( ob : TOpenning_Book );

implementation

procedure FillOpenning( ob : TOpenning_Book );
var
  o : TOpenning;
begin
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=18;
      F.MaxY:=19;
      F.MovesCount:=12;
      OResult.X:=8;
      OResult.Y:=5;
      OResult.Victory:=20;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(13,5));
      MyMoves.Add(TOCoord.Create(11,5));
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(6,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(10,19));
      HisMoves.Add(TOCoord.Create(8,19));
      HisMoves.Add(TOCoord.Create(6,19));
      HisMoves.Add(TOCoord.Create(4,19));
      HisMoves.Add(TOCoord.Create(2,19));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=18;
      F.MaxY:=19;
      F.MovesCount:=10;
      OResult.X:=6;
      OResult.Y:=5;
      OResult.Victory:=20;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(13,5));
      MyMoves.Add(TOCoord.Create(11,5));
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(8,19));
      HisMoves.Add(TOCoord.Create(6,19));
      HisMoves.Add(TOCoord.Create(4,19));
      HisMoves.Add(TOCoord.Create(2,19));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=16;
      F.MaxY:=19;
      F.MovesCount:=8;
      OResult.X:=13;
      OResult.Y:=5;
      OResult.Victory:=20;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(11,5));
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(6,19));
      HisMoves.Add(TOCoord.Create(4,19));
      HisMoves.Add(TOCoord.Create(2,19));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=16;
      F.MaxY:=10;
      F.MovesCount:=8;
      OResult.X:=13;
      OResult.Y:=5;
      OResult.Victory:=0;
      OResult.Lose:=6;
      MyMoves.Add(TOCoord.Create(11,5));
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(3,0));
      HisMoves.Add(TOCoord.Create(2,0));
      HisMoves.Add(TOCoord.Create(1,0));
      HisMoves.Add(TOCoord.Create(0,0));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=14;
      F.MaxY:=19;
      F.MovesCount:=6;
      OResult.X:=11;
      OResult.Y:=5;
      OResult.Victory:=20;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(4,19));
      HisMoves.Add(TOCoord.Create(2,19));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=14;
      F.MaxY:=10;
      F.MovesCount:=6;
      OResult.X:=11;
      OResult.Y:=5;
      OResult.Victory:=0;
      OResult.Lose:=5;
      MyMoves.Add(TOCoord.Create(9,5));
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(2,0));
      HisMoves.Add(TOCoord.Create(1,0));
      HisMoves.Add(TOCoord.Create(0,0));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=12;
      F.MaxY:=19;
      F.MovesCount:=4;
      OResult.X:=9;
      OResult.Y:=5;
      OResult.Victory:=20;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(2,19));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=12;
      F.MaxY:=10;
      F.MovesCount:=4;
      OResult.X:=9;
      OResult.Y:=5;
      OResult.Victory:=0;
      OResult.Lose:=4;
      MyMoves.Add(TOCoord.Create(7,5));
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(1,0));
      HisMoves.Add(TOCoord.Create(0,0));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=10;
      F.MaxY:=19;
      F.MovesCount:=2;
      OResult.X:=7;
      OResult.Y:=5;
      OResult.Victory:=1;
      OResult.Lose:=0;
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(0,19));
    end;
  ob.Add(o);
//*************************************************
  o:=Topenning.Create;
  with o do
    begin
      F.MaxX:=10;
      F.MaxY:=10;
      F.MovesCount:=2;
      OResult.X:=7;
      OResult.Y:=5;
      OResult.Victory:=0;
      OResult.Lose:=3;
      MyMoves.Add(TOCoord.Create(5,5));
      HisMoves.Add(TOCoord.Create(0,0));
    end;
  ob.Add(o);
end;

end.
