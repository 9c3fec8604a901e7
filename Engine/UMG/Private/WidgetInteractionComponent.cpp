/*
 * Lets a ray in the world act as pointer and keyboard for widget components. Each tick of an
 * active component finds what the ray hits, turns the place into a position on that page and sends
 * Slate a pointer move there for a virtual user. The path and position are kept, and presses,
 * releases and wheel turns use them, so they act on what the last move found. Key events go
 * through the application for the same user.
 */
#include "Components/WidgetInteractionComponent.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Controller.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Widgets/SWidget.h"

namespace
{
	FWidgetPath ToWidgetPath(const TArray<FWidgetAndPointer>& Hits)
	{
		TArray<FArrangedWidget> Widgets;
		for (const FWidgetAndPointer& Hit : Hits)
		{
			Widgets.Add(Hit);
		}
		return Widgets.Num() > 0 ? FWidgetPath(Widgets) : FWidgetPath();
	}

	// Pointer indices are small whole numbers; anything else is pointer 0.
	uint32 PointerIndexOf(float Value)
	{
		// The range is tested before the cast, since casting a NaN or a value out of range is
		// undefined: 2.7 gives 2, while -1 and 64 give 0.
		return FMath::IsFinite(Value) && Value >= 0.f && Value < 64.f ? uint32(Value) : 0u;
	}
}

UWidgetInteractionComponent::UWidgetInteractionComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	bAutoActivate = true;
}

// The user is looked up on first need and again after VirtualUserIndex changes. INDEX_NONE means
// Slate is not running: the key functions refuse it, while pointer events turn it into 0, as their
// index is unsigned.
int32 UWidgetInteractionComponent::GetSlateUserIndex() const
{
	if (!FSlateApplication::IsInitialized())
	{
		return INDEX_NONE;
	}
	// The application hands one user to every pointer component of the same virtual user index.
	if (!VirtualUser || VirtualUserFor != VirtualUserIndex)
	{
		VirtualUser = FSlateApplication::Get().FindOrCreateVirtualUser(VirtualUserIndex);
		VirtualUserFor = VirtualUserIndex;
	}
	return VirtualUser->GetUserIndex();
}

uint32 UWidgetInteractionComponent::GetPointerIndexValue() const
{
	return PointerIndexOf(PointerIndex);
}

void UWidgetInteractionComponent::Activate(bool bReset)
{
	Super::Activate(bReset);
}

void UWidgetInteractionComponent::Deactivate()
{
	LeaveWidgets();
	Super::Deactivate();
}

void UWidgetInteractionComponent::OnUnregister()
{
	LeaveWidgets();
	Super::OnUnregister();
}

void UWidgetInteractionComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (IsActive())
	{
		SimulatePointerMovement();
	}
}

// Gives the hit to point with, or false when there is none. A custom hit is taken as it was set,
// with no trace, so distance and channel matter only to the other sources.
bool UWidgetInteractionComponent::FindHit(FHitResult& OutHit) const
{
	OutHit = FHitResult();
	if (InteractionSource == EWidgetInteractionSource::Custom)
	{
		OutHit = CustomHitResult;
		return OutHit.bBlockingHit;
	}
	UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	const double Distance = FMath::IsFinite(InteractionDistance) ? FMath::Max(0.0, double(InteractionDistance)) : 0.0;
	FVector Start = GetComponentLocation();
	FVector Direction = GetForwardVector();
	if (InteractionSource != EWidgetInteractionSource::World)
	{
		// Through the owning player's view: under its mouse or at the centre of its screen.
		const APawn* Pawn = Cast<APawn>(GetOwner());
		// The owner may be a pawn or the player controller itself. A pawn without a player
		// controller has no view to point through and hits nothing.
		const APlayerController* Player = Pawn ? Cast<APlayerController>(Pawn->GetController()) : Cast<APlayerController>(GetOwner());
		if (!Player)
		{
			return false;
		}
		float X = 0.f;
		float Y = 0.f;
		if (InteractionSource == EWidgetInteractionSource::Mouse)
		{
			if (!Player->GetMousePosition(X, Y))
			{
				return false;
			}
		}
		else
		{
			int32 SizeX = 0;
			int32 SizeY = 0;
			Player->GetViewportSize(SizeX, SizeY);
			X = 0.5f * float(SizeX);
			Y = 0.5f * float(SizeY);
		}
		if (!Player->DeprojectScreenPositionToWorld(X, Y, Start, Direction))
		{
			return false;
		}
	}
	if (Start.ContainsNaN() || Direction.ContainsNaN() || Distance <= 0.0)
	{
		return false;
	}
	FCollisionQueryParams Params(FName(TEXT("WidgetInteraction")), false, GetOwner());
	// The nearest blocking hit counts, whatever it is, so a wall in front of a page hides it. The
	// owner is ignored, or a ray starting inside it could hit it first.
	return World->LineTraceSingleByChannel(OutHit, Start, Start + Direction.GetSafeNormal() * Distance, TraceChannel, Params);
}

// The position depends on HoveredWidgetComponent, which is why LeaveWidgets clears that only after
// sending its releases and its leave.
FPointerEvent UWidgetInteractionComponent::MakePointerEvent(FKey EffectingButton, float WheelDelta) const
{
	const FModifierKeysState Modifiers = FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetModifierKeys() : FModifierKeysState();
	// Pointing at no page, the pointer is over no widget: a release then lands on none, not on
	// the widget that captured the press (a button released after the pointer left it does not click).
	const FVector2D Nowhere(-1.0e6, -1.0e6);
	const FVector2D At = HoveredWidgetComponent.IsValid() ? LocalHitLocation : Nowhere;
	return FPointerEvent(uint32(FMath::Max(0, GetSlateUserIndex())), GetPointerIndexValue(), At, LastLocalHitLocation, PressedKeys,
		EffectingButton, WheelDelta, Modifiers);
}

void UWidgetInteractionComponent::SimulatePointerMovement()
{
	if (!bEnableHitTesting || !FSlateApplication::IsInitialized())
	{
		return;
	}
	FHitResult Hit;
	const bool bHit = FindHit(Hit);
	LastHitResult = Hit;

	UWidgetComponent* NewComponent = bHit ? Cast<UWidgetComponent>(Hit.GetComponent()) : nullptr;
	TArray<FWidgetAndPointer> Hits;
	// Saved before the new place is worked out, so that an event carries both and their difference
	// is the movement.
	LastLocalHitLocation = LocalHitLocation;
	if (NewComponent)
	{
		// A cylinder's page is on its arc, behind the plane of its box: the ray goes on to it.
		if (NewComponent->GetGeometryMode() == EWidgetGeometryMode::Cylinder)
		{
			LocalHitLocation = NewComponent->GetCylinderHitLocation(Hit.ImpactPoint, Hit.TraceEnd - Hit.TraceStart).Get<1>();
		}
		else
		{
			NewComponent->GetLocalHitLocation(Hit.ImpactPoint, LocalHitLocation);
		}
		Hits = NewComponent->GetHitWidgetPath(LocalHitLocation, false);
	}

	UWidgetComponent* OldComponent = HoveredWidgetComponent.Get();
	if (OldComponent != NewComponent)
	{
		// Leaving one page for another (or for nothing): the old page's widgets are left first.
		if (OldComponent)
		{
			FSlateApplication::Get().RoutePointerLeave(uint32(FMath::Max(0, GetSlateUserIndex())), GetPointerIndexValue(), MakePointerEvent());
		}
		HoveredWidgetComponent = NewComponent;
		OnHoveredWidgetChanged.Broadcast(NewComponent, OldComponent);
	}

	const FWidgetPath Path = ToWidgetPath(Hits);
	bIsHoveredWidgetInteractable = false;
	bIsHoveredWidgetFocusable = false;
	bIsHoveredWidgetHitTestVisible = false;
	if (Path.IsValid())
	{
		const TSharedPtr<SWidget> Deepest = Path.GetLastWidget();
		bIsHoveredWidgetHitTestVisible = Deepest && Deepest->GetVisibility().IsHitTestVisible();
		// One widget along the path is enough: a text inside a button is not interactable, but the
		// button around it makes the flag true. Hit-test visibility is asked of the deepest widget
		// alone.
		for (int32 i = Path.Widgets.Num() - 1; i >= 0; --i)
		{
			const SWidget& W = Path.Widgets[i].Widget.Get();
			bIsHoveredWidgetInteractable = bIsHoveredWidgetInteractable || W.IsInteractable();
			bIsHoveredWidgetFocusable = bIsHoveredWidgetFocusable || W.SupportsKeyboardFocus();
		}
	}
	// Held weakly, so the component keeps no widget alive between ticks; presses, releases and the
	// wheel turn it back into a path.
	LastWidgetPath = FWeakWidgetPath(Path);
	FSlateApplication::Get().RoutePointerMoveEvent(Path, MakePointerEvent(), false);
}

// The result says whether a widget handled the press, not whether the key was taken: after an
// unhandled press it is still held, and must be released before it can be pressed again.
bool UWidgetInteractionComponent::PressPointerKey(FKey Key)
{
	if (!FSlateApplication::IsInitialized() || !Key.IsValid() || PressedKeys.Contains(Key))
	{
		return false;
	}
	PressedKeys.Add(Key);
	const FPointerEvent Event = MakePointerEvent(Key);
	return FSlateApplication::Get().RoutePointerDownEvent(LastWidgetPath.ToWidgetPath(), Event).IsEventHandled();
}

bool UWidgetInteractionComponent::ReleasePointerKey(FKey Key)
{
	if (!FSlateApplication::IsInitialized() || !PressedKeys.Contains(Key))
	{
		return false;
	}
	// Taken out first, so the event shows the keys still held after the release; a press adds its
	// key first for the same reason.
	PressedKeys.Remove(Key);
	const FPointerEvent Event = MakePointerEvent(Key);
	return FSlateApplication::Get().RoutePointerUpEvent(LastWidgetPath.ToWidgetPath(), Event).IsEventHandled();
}

bool UWidgetInteractionComponent::PressKey(FKey Key, bool bRepeat)
{
	if (!FSlateApplication::IsInitialized() || !Key.IsValid() || GetSlateUserIndex() < 0)
	{
		return false;
	}
	const FKeyEvent Event(Key, FSlateApplication::Get().GetModifierKeys(), uint32(GetSlateUserIndex()), bRepeat);
	return FSlateApplication::Get().ProcessKeyDownEvent(Event);
}

bool UWidgetInteractionComponent::ReleaseKey(FKey Key)
{
	if (!FSlateApplication::IsInitialized() || !Key.IsValid() || GetSlateUserIndex() < 0)
	{
		return false;
	}
	const FKeyEvent Event(Key, FSlateApplication::Get().GetModifierKeys(), uint32(GetSlateUserIndex()), false);
	return FSlateApplication::Get().ProcessKeyUpEvent(Event);
}

bool UWidgetInteractionComponent::PressAndReleaseKey(FKey Key)
{
	const bool bPressed = PressKey(Key);
	const bool bReleased = ReleaseKey(Key);
	// Both calls are made before this test, so the release is sent even when the press went
	// unhandled.
	return bPressed || bReleased;
}

// Sends one event per character. True when at least one was handled, false for an empty string.
bool UWidgetInteractionComponent::SendKeyChar(FString Characters, bool bRepeat)
{
	if (!FSlateApplication::IsInitialized() || GetSlateUserIndex() < 0)
	{
		return false;
	}
	bool bHandled = false;
	for (const TCHAR Character : Characters)
	{
		const FCharacterEvent Event(Character, FSlateApplication::Get().GetModifierKeys(), uint32(GetSlateUserIndex()), bRepeat);
		bHandled |= FSlateApplication::Get().ProcessKeyCharEvent(Event);
	}
	return bHandled;
}

void UWidgetInteractionComponent::ScrollWheel(float ScrollDelta)
{
	if (!FSlateApplication::IsInitialized() || !FMath::IsFinite(ScrollDelta))
	{
		return;
	}
	FSlateApplication::Get().RouteMouseWheelOrGestureEvent(LastWidgetPath.ToWidgetPath(), MakePointerEvent(FKey(), ScrollDelta));
}

void UWidgetInteractionComponent::LeaveWidgets()
{
	if (FSlateApplication::IsInitialized() && VirtualUser)
	{
		// Keys still held are let go where the pointer is, then the pointer leaves.
		for (const FKey& Key : TArray<FKey>(PressedKeys.Array()))
		{
			// This takes the key out of PressedKeys, so the loop must run over a copy of the set.
			ReleasePointerKey(Key);
		}
		FSlateApplication::Get().RoutePointerLeave(uint32(FMath::Max(0, GetSlateUserIndex())), GetPointerIndexValue(), MakePointerEvent());
	}
	PressedKeys.Empty();
	LastWidgetPath.Reset();
	if (UWidgetComponent* Old = HoveredWidgetComponent.Get())
	{
		// Cleared before the broadcast, so a second call, as when a deactivated component is
		// unregistered, finds no page and does not broadcast again.
		HoveredWidgetComponent.Reset();
		OnHoveredWidgetChanged.Broadcast(nullptr, Old);
	}
	bIsHoveredWidgetInteractable = false;
	bIsHoveredWidgetFocusable = false;
	bIsHoveredWidgetHitTestVisible = false;
}
