// FOptionalSize: a length that may be unset (size overrides of boxes).
#pragma once

#include "CoreMinimal.h"

struct SLATE_API FOptionalSize
{
	FOptionalSize() = default;
	FOptionalSize(const float SpecifiedSize) : Size(SpecifiedSize), bIsSet(true) {}
	bool IsSet() const { return bIsSet; }
	float Get() const { return Size; }
	bool operator==(const FOptionalSize& Other) const { return bIsSet == Other.bIsSet && (!bIsSet || Size == Other.Size); }

private:
	float Size = 0.f;
	bool bIsSet = false;
};
