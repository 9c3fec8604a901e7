/*
 * Steps through a tour: it filters the steps, listens to the overlay's buttons and shows the step
 * at Index. Finish records the tour as done and reports the result, while Abort only cleans up.
 * Both go through Release, which unhooks and removes the overlay.
 */
#include "GUI/Tour/VornicTourRunner.h"

#include "Blueprint/UserWidget.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/Tour/VornicTourOverlay.h"
#include "GUI/Tour/VornicTourStore.h"

void UVornicTourRunner::Start(const FName& InTourId, const TArray<FVornicTourStep>& InSteps, UVornicTourOverlay* InOverlay, UUserWidget* InScope,
	int32 StartIndex)
{
	// The running tour is dropped through Abort, so its OnFinished is not called.
	if (IsRunning())
	{
		Abort();
	}
	TourId = InTourId;
	Scope = InScope;
	Index = 0;
	Steps.Reset();
	for (const FVornicTourStep& Step : InSteps)
	{
		// Steps that require an anchor are dropped if it is not on screen at this moment; there is
		// no later check.
		if (Step.Anchor.IsNone() || !Step.bRequireAnchor || FVornicTourAnchors::Find(Step.Anchor, InScope))
		{
			Steps.Add(Step);
		}
	}
	if (!InOverlay || Steps.Num() == 0)
	{
		Finish(false);
		return;
	}
	// StartIndex refers to the filtered list: 5 with three steps left becomes 2.
	Index = FMath::Clamp(StartIndex, 0, Steps.Num() - 1);
	Overlay = InOverlay;
	NextHandle = Overlay->OnNext.AddUObject(this, &UVornicTourRunner::Next);
	BackHandle = Overlay->OnBack.AddUObject(this, &UVornicTourRunner::Back);
	TWeakObjectPtr<UVornicTourRunner> WeakThis(this);
	SkipHandle = Overlay->OnSkip.AddLambda([WeakThis]()
	{
		if (UVornicTourRunner* Self = WeakThis.Get())
		{
			Self->Finish(false);
		}
	});
	ShowCurrent();
	// Marked once shown, so a tour later aborted still counts as done.
	FVornicTourStore::MarkDone(TourId);
}

void UVornicTourRunner::Next()
{
	if (!IsRunning())
	{
		return;
	}
	if (Index + 1 >= Steps.Num())
	{
		Finish(true);
		return;
	}
	++Index;
	ShowCurrent();
}

void UVornicTourRunner::Back()
{
	if (IsRunning() && Index > 0)
	{
		--Index;
		ShowCurrent();
	}
}

void UVornicTourRunner::ShowCurrent()
{
	if (!Overlay || !Steps.IsValidIndex(Index))
	{
		return;
	}
	// A copy runs: the action may end the tour, which empties Steps and would free the callable
	// while it runs.
	if (const TFunction<void()> Enter = Steps[Index].OnEnter)
	{
		Enter();
	}
	// The step's action may have ended the tour.
	if (Overlay && Steps.IsValidIndex(Index))
	{
		Overlay->ShowStep(Steps[Index], Index, Steps.Num(), Steps[Index].Anchor, Scope.Get());
	}
}

void UVornicTourRunner::Finish(bool bCompleted)
{
	if (!TourId.IsNone())
	{
		FVornicTourStore::MarkDone(TourId);
	}
	// Released before the callback, so OnFinished sees the old overlay already detached.
	Release();
	if (OnFinished)
	{
		OnFinished(bCompleted);
	}
}

void UVornicTourRunner::Abort()
{
	Release();
}

void UVornicTourRunner::Release()
{
	if (UVornicTourOverlay* Shown = Overlay)
	{
		// Cleared before the overlay is unhooked and removed, so a nested or repeated call skips
		// this block.
		Overlay = nullptr;
		Shown->OnNext.Remove(NextHandle);
		Shown->OnBack.Remove(BackHandle);
		Shown->OnSkip.Remove(SkipHandle);
		Shown->RemoveFromParent();
	}
	NextHandle.Reset();
	BackHandle.Reset();
	SkipHandle.Reset();
	Steps.Reset();
}
