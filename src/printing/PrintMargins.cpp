#include "printing/PrintMargins.h"

double TSynEditPrintMargins::UnitFactor(TUnitSystem Unit) {
    switch (Unit) {
    case usMM:
        break;
    case usCM:
        return 10.0;
    case usInch:
        return 25.4;
    case muThousandthsOfInches:
        return 0.0254;
    }
    return 1.0;
}
