Attribute VB_Name = "modSupport"
Option Explicit



Sub Datum()
    ' The block lies with its corner near X 250, Y 200, Z -400 of the machine: the top face,
    ' the front face and the left face give the part's axes and origin.
    Move "265,215,-380"
    VectorTouch "265,215,-400,0,0,1"
    VectorTouch "435,215,-400,0,0,1"
    VectorTouch "435,340,-400,0,0,1"
    VectorTouch "265,340,-400,0,0,1"
    AddCommand "MF PLN1,2,350,275,-400,0,0,1"
    SendCommands
    Move "265,340,-380"
    Move "270,185,-380"
    VectorTouch "270,200,-425,0,-1,0"
    VectorTouch "350,200,-425,0,-1,0"
    VectorTouch "430,200,-425,0,-1,0"
    AddCommand "MF LIN1,3,270,200,-425,1,0,0"
    SendCommands
    Move "430,185,-380"
    Move "235,275,-380"
    VectorTouch "250,275,-425,-1,0,0"
    AddCommand "MF PT1,1,250,275,-425"
    SendCommands
    Move "235,275,-380"
    Level "PLN1"
    Rotate "LIN1"
    SetXOrigin "PT1"
    SetYOrigin "LIN1"
    SetZOrigin "PLN1"
    SaveRefFrame "1,@Bracket datum@"
End Sub


Sub Holes()
    AddCommand "PM @Measuring the three bores and the boss@"
    SendCommands
    Move "55,75,10"
    VectorTouch "61,75,-5,-1,0,0"
    VectorTouch "55,81,-5,0,-1,0"
    VectorTouch "49,75,-5,1,0,0"
    VectorTouch "55,69,-5,0,1,0"
    Move "55,75,10"
    AddCommand "MF CIR1,4,55,75,-5,0,0,1,12"
    SendCommands
    Move "145,75,10"
    VectorTouch "151,75,-5,-1,0,0"
    VectorTouch "145,81,-5,0,-1,0"
    VectorTouch "139,75,-5,1,0,0"
    VectorTouch "145,69,-5,0,1,0"
    Move "145,75,10"
    AddCommand "MF CIR2,4,145,75,-5,0,0,1,12"
    SendCommands
    Move "100,120,10"
    VectorTouch "106,120,-5,-1,0,0"
    VectorTouch "100,126,-5,0,-1,0"
    VectorTouch "94,120,-5,1,0,0"
    VectorTouch "100,114,-5,0,1,0"
    Move "100,120,10"
    AddCommand "MF CIR3,4,100,120,-5,0,0,1,12"
    SendCommands
    ' The boss stands 20 high: round it at half height, lifting between the touches
    Move "120,75,30"
    VectorTouch "115,75,10,1,0,0"
    Move "120,75,30"
    Move "100,95,30"
    VectorTouch "100,90,10,0,1,0"
    Move "100,95,30"
    Move "80,75,30"
    VectorTouch "85,75,10,-1,0,0"
    Move "80,75,30"
    Move "100,55,30"
    VectorTouch "100,60,10,0,-1,0"
    Move "100,55,30"
    AddCommand "MF CIR4,4,100,75,10,0,0,1,30"
    SendCommands
    AddCommand "MD D12,CIR1,CIR2"
    AddCommand "MD D13,CIR1,CIR3"
    SendCommands
End Sub
