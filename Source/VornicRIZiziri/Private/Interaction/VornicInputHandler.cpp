/*
 * Turns press and release events into clicks and drags, with one record per input ID. A record's
 * State goes from 0 (idle) to 1 (pressed), to 3 once the pointer moves, and to 2 on release, after
 * which the next tick returns it to 0. Releases close to their press add to a click count, and a
 * timer restarted by each click reports the series once it goes quiet. IDs must be registered
 * through SetInputIDs before their events have any effect.
 */
#include "Interaction/VornicInputHandler.h"

#include "Characters/VornicController.h"
#include "EnhancedInputComponent.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "InputAction.h"
#include "TimerManager.h"

UVornicInputHandler::UVornicInputHandler()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UVornicInputHandler::BeginPlay()
{
	Super::BeginPlay();
	UWorld* World = GetWorld();
	// Until a controller is held, GetScreenPos fails, so presses carry no position and cannot
	// become clicks.
	Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
}

void UVornicInputHandler::SetInputIDs(const TArray<int32>& IDs)
{
	for (const int32 Id : IDs)
	{
		FVornicInputData& Data = InputData.FindOrAdd(Id);
		// The timer handle survives the reset, so the next click restarts a pending timer instead
		// of starting a second one beside it.
		const FTimerHandle Timer = Data.ClickTimer;
		Data = FVornicInputData(Id);
		Data.ClickTimer = Timer;
	}
}

void UVornicInputHandler::AddActionBinding(UInputComponent* Input, UInputAction* Action, int32 InputID)
{
	UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(Input);
	if (!Enhanced || !Action)
	{
		return;
	}
	// The ID is bound as a payload, so the same two handlers serve every action and can tell which
	// record to use.
	Enhanced->BindAction(Action, ETriggerEvent::Started, this, &UVornicInputHandler::BeginClick, InputID);
	Enhanced->BindAction(Action, ETriggerEvent::Completed, this, &UVornicInputHandler::EndClick, InputID);
}

bool UVornicInputHandler::GetValidClick(FVector2D& OutPosition) const
{
	for (const TPair<int32, FVornicInputData>& Pair : InputData)
	{
		// The count is nonzero only between a click and the end of OnClick, so a listener can read
		// the position from inside the delegate.
		if (Pair.Value.ClickCount != 0)
		{
			OutPosition = Pair.Value.ClickPosition;
			return true;
		}
	}
	return false;
}

bool UVornicInputHandler::GetScreenPos(FVector2D& OutPosition, int32 InputID) const
{
	const AVornicController* Player = Controller.Get();
	if (!Player)
	{
		return false;
	}
	// A desktop has a single mouse position whatever the ID, while other devices use the ID as the
	// finger to look up.
	return Player->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer ? Player->GetMousePosition(OutPosition)
																			   : Player->GetTouchPosition(OutPosition, InputID);
}

void UVornicInputHandler::BeginClick(int32 InputID)
{
	FVornicInputData* Data = InputData.Find(InputID);
	if (!Data)
	{
		return;
	}
	FVector2D Screen;
	const bool bHasScreen = GetScreenPos(Screen, InputID);
	if (const AVornicController* Player = Controller.Get())
	{
		const bool bPointerUI = Player->DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen || Player->bTouchInterfaceToggled
			|| Player->ShouldShowMouseCursor();
		// A press on the UI leaves State at 0, and EndClick then ignores its release. Without a
		// screen position this test cannot be made and the press goes on.
		if (bPointerUI && bHasScreen && Player->IsScreenPositionOverUI(Screen))
		{
			return;
		}
	}
	Data->State = 1;
	Data->bPressHasPosition = bHasScreen;
	if (bHasScreen)
	{
		Data->Position = Screen;
	}
	Data->PressPosition = Data->Position;
}

void UVornicInputHandler::EndClick(int32 InputID)
{
	FVornicInputData* Data = InputData.Find(InputID);
	if (!Data || Data->State == 0)
	{
		return;
	}
	Data->State = 2;
	FVector2D Screen;
	if (GetScreenPos(Screen, InputID))
	{
		Data->Position = Screen;
	}
	// A press without a position of its own compares stale positions and is never a click. A lifted
	// finger is already reported up when its release arrives: the release then stands where the
	// finger was last seen during this press.
	if (Data->bPressHasPosition && FVector2D::Distance(Data->PressPosition, Data->Position) < ClickDistance)
	{
		Data->ClickPosition = Data->Position;
		RegisterClick(InputID);
	}
}

void UVornicInputHandler::RegisterClick(int32 InputID)
{
	FVornicInputData* Data = InputData.Find(InputID);
	UWorld* World = GetWorld();
	if (!Data || !World)
	{
		return;
	}
	++Data->ClickCount;
	// Reusing the handle restarts the wait, so two quick clicks lead to one OnClick with a count
	// of 2.
	World->GetTimerManager().SetTimer(
		Data->ClickTimer, FTimerDelegate::CreateUObject(this, &UVornicInputHandler::OnClick, InputID), ClickSeriesSeconds, false);
}

void UVornicInputHandler::OnClick(int32 InputID)
{
	if (OnClickDelegate.IsBound())
	{
		OnClickDelegate.Execute(InputID);
	}
	// Looked up only after the delegate has run, since a listener may change the records. The
	// count is cleared last so the listener can still read it.
	if (FVornicInputData* Data = InputData.Find(InputID))
	{
		Data->ClickCount = 0;
	}
}

void UVornicInputHandler::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	TArray<int32> Ids;
	InputData.GetKeys(Ids);
	for (const int32 Id : Ids)
	{
		UpdateInput(DeltaTime, Id);
	}
}

void UVornicInputHandler::UpdateInput(float /*DeltaTime*/, int32 InputID)
{
	FVornicInputData* Data = InputData.Find(InputID);
	if (!Data)
	{
		return;
	}
	FVector2D Screen;
	const bool bHasScreen = GetScreenPos(Screen, InputID);
	switch (Data->State)
	{
	case 1:
		// Any movement beyond the tiny tolerance starts a drag; ClickDistance plays no part here.
		if (bHasScreen && !Screen.Equals(Data->Position, 1e-8))
		{
			// The drag starts here: its first frame carries no movement, never the last drag's.
			Data->State = 3;
			Data->Position = Screen;
			Data->Delta = FVector2D::ZeroVector;
		}
		break;
	case 3:
		if (bHasScreen)
		{
			// Movement since the previous tick: from x 100 to 104 gives 4. Position must be
			// updated afterwards.
			Data->Delta = Screen - Data->Position;
			Data->Position = Screen;
		}
		else
		{
			// The finger was lifted without a release event.
			Data->State = 0;
		}
		break;
	case 2:
		// The released state lasts until this tick sees it, which gives other code a short time to
		// notice the release.
		Data->State = 0;
		break;
	default:
		break;
	}
}
