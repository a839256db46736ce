#pragma once
// The margins of a print job. Every value is kept in millimetres; the unit system only decides in
// which unit the values are read and written, so switching it never moves a margin on the paper.

#include <array>

enum TUnitSystem : int {
    usMM = 0,   // millimetres
    usCM = 1,   // centimetres
    usInch = 2, // inches
    muThousandthsOfInches = 3,
};

class TSynEditPrintMargins {
public:
    // The ten values, in the order the page setup dialog reads them.
    enum TMargin : int {
        mLeft,
        mRight,
        mTop,
        mBottom,
        mGutter,
        mHeader,
        mFooter,
        mLeftHFTextIndent,
        mRightHFTextIndent,
        mHFInternalMargin,
        mCount
    };

    // Millimetres per unit.
    static double UnitFactor(TUnitSystem Unit);

    TUnitSystem UnitSystem = usMM;
    // Double-sided printing: even pages swap the left and right margin (the gutter stays inside).
    bool MirrorMargins = false;

    // In the current unit system.
    double Value(TMargin M) const { return FMillimetres[M] / UnitFactor(UnitSystem); }
    void SetValue(TMargin M, double Value) { FMillimetres[M] = Value * UnitFactor(UnitSystem); }

    double Millimetres(TMargin M) const { return FMillimetres[M]; }
    void SetMillimetres(TMargin M, double Value) { FMillimetres[M] = Value; }

    bool operator==(const TSynEditPrintMargins&) const = default;

private:
    std::array<double, mCount> FMillimetres{25, 15, 25, 25, 0, 15, 15, 2, 2, 0.5};
};
