// USpacer: empty room of a size.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Spacer.generated.h"

class SSpacer;

UCLASS()
class UMG_API USpacer : public UWidget
{
	GENERATED_BODY()
public:
	USpacer();
	// A size that is not finite is refused; negative sides count as 0.
	void SetSize(FVector2D InSize);
	FVector2D GetSize() const { return Size; }
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FVector2D Size = FVector2D(1.0, 1.0);

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SSpacer> MySpacer;
};
