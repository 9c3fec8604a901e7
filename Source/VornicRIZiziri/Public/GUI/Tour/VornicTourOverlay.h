// The full-screen widget that draws one tour step: it dims everything but the anchored widget,
// rings that widget and places a card beside it with the step's text, key rows, progress dots and
// the Skip, Back and Next buttons. Centred, it is a card alone (headset popups).
#pragma once

#include "CoreMinimal.h"
#include "GUI/Tour/VornicTourTypes.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTourOverlay.generated.h"

class UBorder;
class UCanvasPanel;
class UHorizontalBox;
class USizeBox;
class UVerticalBox;
class UVornicNewPortalTextButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicTourOverlay : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Hands a step over (the runner); the card is rebuilt at once when the overlay is built.
	void ShowStep(const FVornicTourStep& Step, int32 InIndex, int32 InCount, const FName& InAnchor, UUserWidget* InScope);
	// Lays dims, ring and card out for the overlay's geometry.
	void Arrange(const FGeometry& Geometry);
	void RebuildCardContent();
	// The card's place in the overlay after the last Arrange.
	FVector2D GetCardPosition() const;
	bool HasHole() const { return bHasHole; }

	FSimpleMulticastDelegate OnNext;
	FSimpleMulticastDelegate OnBack;
	FSimpleMulticastDelegate OnSkip;
	// Card only, in the middle, no dimming: set before the overlay is built.
	bool bCentered = false;

	UPROPERTY(Transient)
	UCanvasPanel* Layer = nullptr;
	UPROPERTY(Transient)
	UBorder* DimTop = nullptr;
	UPROPERTY(Transient)
	UBorder* DimBottom = nullptr;
	UPROPERTY(Transient)
	UBorder* DimLeft = nullptr;
	UPROPERTY(Transient)
	UBorder* DimRight = nullptr;
	UPROPERTY(Transient)
	UBorder* Ring = nullptr;
	UPROPERTY(Transient)
	UBorder* Card = nullptr;
	UPROPERTY(Transient)
	USizeBox* CardSize = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* CardBody = nullptr;
	UPROPERTY(Transient)
	UHorizontalBox* Dots = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* SkipButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* BackButton = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* NextButton = nullptr;

protected:
	void BuildLayout() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

private:
	void BuildCard();
	UVornicNewPortalTextButton* MakeCardButton(const TCHAR* Key, const TCHAR* English, uint8 Variant);

	bool bHasHole = false;
	FVornicTourStep CurrentStep;
	int32 StepIndex = 0;
	int32 StepCount = 0;
	bool bHasStep = false;
	bool bNeedsPrepass = true;
	float FadeTime = 0.f;
	FName AnchorName;
	TWeakObjectPtr<UUserWidget> AnchorScope;
};
