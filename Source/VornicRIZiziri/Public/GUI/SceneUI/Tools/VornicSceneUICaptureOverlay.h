// The frame shown while a note's photo is being taken: four accent corner brackets over the view and
// a hint card at the bottom with the feedback card the photo is for. Nothing of it takes clicks.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUICaptureOverlay.generated.h"

class UCanvasPanel;
class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUICaptureOverlay : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// The card's name under the hint; an empty one hides the line.
	void SetSubject(const FString& Text);
	// One L-shaped corner bracket.
	UCanvasPanel* NewBracket(bool bLeft, bool bTop);

	FString Subject;
	UPROPERTY(Transient)
	UTextBlock* SubjectText = nullptr;

protected:
	void BuildLayout() override;
};
