Attribute VB_Name = "modSupport"
Option Explicit



Sub Datum()
    AddCommand "MF PLN1,2,50,30,0,0,0,1"
    AddCommand "MF LIN1,3,0,0,0,100,0,0"
    AddCommand "MF PT1,1,0,0,0"
    SendCommands
    Level "PLN1"
    Rotate "LIN1"
    SetXYZOrigin "PT1"
    SaveRefFrame "1,@Bracket datum@"
End Sub


Sub Holes()
    AddCommand "PM @Measuring the four bores@"
    AddCommand "MF CIR1,4,20,20,0,0,0,1,12"
    AddCommand "MF CIR2,4,80,20,0,0,0,1,12"
    AddCommand "MF CIR3,4,20,60,0,0,0,1,12"
    AddCommand "MF CIR4,4,80,60,0,0,0,1,12"
    SendCommands
    AddCommand "MD D12,CIR1,CIR2"
    AddCommand "MD D13,CIR1,CIR3"
    SendCommands
End Sub
