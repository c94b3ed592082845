Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    TipFile "@PRBSTRG@"
    LEVEL "PL1"
    offset "0,0,5"
    SetXOrigin "CIR1"
    SetYOrigin "CIR1"
    SetZOrigin "PLN1"
    SetXYZOrigin "PT1"
    TransOrigin "10,0,0"
    Rotate "LIN1"
    SetFormat 2
    CsvOn "@result.csv@"
    TableAngle 90
    Move "10,20,30"
    WaitMove "XI0"
    Touch "10,20,0"
    VectorTouch "10,20,0,0,0,1"
    MachineScale 1
    PartScale 1.5
    NewCsv "@b.csv@"
    NewLog "@b.log@"
    WrtRptFile "@b.rpt@"
    SaveDatum 1
    SaveRefFrame ""
    RecallDatum 1
    RecallRefFrame 2
    DeleteDatum ""
    DeleteRefFrame 2
    DeleteFeature "CIR1"
    TouchSpeed 5
    Speed 50
    SPEED ""
    Backoff 2
    Overdrive 2
    Clearance 10
    Altitude ""
    TableSpeed 20
    MoveTolerance "1,1,1"
    TempComp ""
    TouchTolerance "0.5,0.5,0.5"
    IdData "@Bracket 7@"
    CrtData "@Check the clamps@"
    Move "1,1,1;SD 5"
End Sub
