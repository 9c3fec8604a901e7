// UCircularThrobber: pieces going round a circle, showing that something is under way.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Styling/SlateBrush.h"
#include "CircularThrobber.generated.h"

class SCircularThrobber;

UCLASS()
class UMG_API UCircularThrobber : public UWidget
{
	GENERATED_BODY()
public:
	UCircularThrobber();
	// 1 .. 64 pieces.
	void SetNumberOfPieces(int32 InNumberOfPieces);
	// Seconds a turn takes; values that are not finite or not above zero are refused.
	void SetPeriod(float InPeriod);
	void SetRadius(float InRadius);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	int32 NumberOfPieces = 6;
	UPROPERTY(EditAnywhere)
	float Period = 0.75f;
	UPROPERTY(EditAnywhere)
	float Radius = 16.f;
	UPROPERTY(EditAnywhere)
	FSlateBrush Image;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SCircularThrobber> MyCircularThrobber;
};
