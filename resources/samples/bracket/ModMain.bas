Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    TQString "IL"
    Startup
    Metric
    MoveTolerance "0.5,0.5,0.5"
    TouchTolerance "0.1,0.1,0.1"
    IdData "@Bracket 4711, side A@"
    OpWait "Clamp the bracket on the fixture plate"
    Speed 50
    TouchSpeed 5
    Clearance 10
    PlaneXY
    BeginBlock "Repeat"
    Datum
    BeginSkip
    RecallRefFrame 1
    EndSkip
    EndBlock
    ' The same point on the top face three times: how well the probe repeats
    Move "50,30,20"
    For R = 1 To 3
        Touch "50,30,0"
        Move "50,30,20"
    Next R
    AddCommand "MA PT2,1,50,30,0"
    SendCommands
    Holes
    WrtRpt "Bracket 4711 inspected", 0
    Park ""
    Shutdown
End Sub
