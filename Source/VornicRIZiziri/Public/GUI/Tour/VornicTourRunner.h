// Runs one guided tour at a time: keeps the steps that can be shown, drives the overlay through them
// and records the tour as seen in the tour store as soon as its first card shows.
#pragma once

#include "CoreMinimal.h"
#include "GUI/Tour/VornicTourTypes.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicTourRunner.generated.h"

class UUserWidget;
class UVornicTourOverlay;

UCLASS()
class VORNICRIZIZIRI_API UVornicTourRunner : public UObject
{
	GENERATED_BODY()

public:
	// Aborts a running tour, keeps the steps that can be shown now and shows the one at StartIndex
	// (clamped); without an overlay or a showable step the tour finishes at once, not completed.
	void Start(const FName& InTourId, const TArray<FVornicTourStep>& InSteps, UVornicTourOverlay* InOverlay, UUserWidget* InScope, int32 StartIndex);
	void Next();
	void Back();
	// Ends the tour, marks it done and tells the owner whether the user went past the last step.
	void Finish(bool bCompleted);
	// Ends the tour silently: no mark, no callback.
	void Abort();

	bool IsRunning() const { return Overlay != nullptr; }
	const FName& GetTourId() const { return TourId; }
	int32 GetIndex() const { return Index; }
	const TArray<FVornicTourStep>& GetSteps() const { return Steps; }
	UVornicTourOverlay* GetOverlay() const { return Overlay; }

	TFunction<void(bool)> OnFinished;

private:
	void ShowCurrent();
	void Release();

	FName TourId;
	TArray<FVornicTourStep> Steps;
	int32 Index = 0;
	TWeakObjectPtr<UUserWidget> Scope;
	UPROPERTY(Transient)
	UVornicTourOverlay* Overlay = nullptr;
	FDelegateHandle NextHandle;
	FDelegateHandle BackHandle;
	FDelegateHandle SkipHandle;
};
