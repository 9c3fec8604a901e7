// The direction in which horizontal layouts run. The culture's direction follows the current
// culture (right to left for Arabic or Hebrew; a direction set here lasts until the culture next
// changes); widgets that follow the culture mirror their horizontal layout while it is right to left.
#pragma once

#include "CoreMinimal.h"
#include "Types/SlateEnums.h"

class SLATE_API FLayoutLocalization
{
public:
	static EFlowDirection GetLocalizedLayoutDirection();
	static void SetLocalizedLayoutDirection(EFlowDirection InDirection);
};

// The direction of the layout being arranged right now (set by each widget while it arranges).
extern SLATE_API EFlowDirection GSlateFlowDirection;

// Sets GSlateFlowDirection for a scope.
class SLATE_API FScopedFlowDirection
{
public:
	explicit FScopedFlowDirection(EFlowDirection InDirection) : Previous(GSlateFlowDirection) { GSlateFlowDirection = InDirection; }
	~FScopedFlowDirection() { GSlateFlowDirection = Previous; }

private:
	EFlowDirection Previous;
};
