Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    BeginBlock "Repeat"
    Move "0,0,10"
    BeginSkip
    Move "0,0,20"
    EndSkip
    EndBlock
    AddCommand "BB ALIGN;AM 1,1,1;EB"
    SendCommands
    BeginBlock "TooLongName"
    EndBlock
    BeginBlock "A"
    BeginBlock "B"
    EndSkip
    EndBlock
    AddCommand "EQ;BQ 1"
    SendCommands
End Sub
