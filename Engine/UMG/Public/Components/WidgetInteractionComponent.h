// UWidgetInteractionComponent: a pointer for widgets in the world (a laser, a hand, the mouse over
// the scene). While active it finds, each tick, the widget component it points at (along its forward
// axis, under the mouse, at the centre of the screen, or at a hit result it is given) and moves its
// virtual user's pointer there; pressing and releasing pointer keys clicks what it points at, and
// key presses and characters go to the widget its user focuses.
#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Components/WidgetComponent.h"
#include "Engine/EngineTypes.h"
#include "Engine/HitResult.h"
#include "Input/Events.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "UObject/ScriptDelegates.h"
#include "UObject/WeakObjectPtr.h"
#include "WidgetInteractionComponent.generated.h"

class FSlateVirtualUserHandle;

UENUM(BlueprintType)
enum class EWidgetInteractionSource : uint8
{
	// Along the component's forward axis, InteractionDistance far.
	World,
	// Under the owning player's mouse.
	Mouse,
	// Through the centre of the owning player's screen.
	CenterScreen,
	// At the hit result set with SetCustomHitResult.
	Custom,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnHoveredWidgetChanged, UWidgetComponent*, WidgetComponent, UWidgetComponent*, PreviousWidgetComponent);

UCLASS(ClassGroup = UserInterface)
class UMG_API UWidgetInteractionComponent : public USceneComponent
{
	GENERATED_BODY()
public:
	UWidgetInteractionComponent();

	void Activate(bool bReset = false) override;
	void Deactivate() override;
	void OnUnregister() override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Finds what the pointer is over and moves the pointer there (the tick does it while active).
	void SimulatePointerMovement();
	// Hit result used by the Custom source.
	void SetCustomHitResult(const FHitResult& HitResult) { CustomHitResult = HitResult; }

	// Pointer keys (mouse buttons) pressed and released at the pointer; true when a widget took it.
	bool PressPointerKey(FKey Key);
	bool ReleasePointerKey(FKey Key);
	// Keys and characters for the widget the virtual user focuses; true when a widget took it.
	bool PressKey(FKey Key, bool bRepeat = false);
	bool ReleaseKey(FKey Key);
	bool PressAndReleaseKey(FKey Key);
	bool SendKeyChar(FString Characters, bool bRepeat = false);
	void ScrollWheel(float ScrollDelta);

	// What it points at ------------------------------------------------------------------------------
	UWidgetComponent* GetHoveredWidgetComponent() const { return HoveredWidgetComponent.Get(); }
	bool IsOverInteractableWidget() const { return bIsHoveredWidgetInteractable; }
	bool IsOverFocusableWidget() const { return bIsHoveredWidgetFocusable; }
	bool IsOverHitTestVisibleWidget() const { return bIsHoveredWidgetHitTestVisible; }
	const FWeakWidgetPath& GetHoveredWidgetPath() const { return LastWidgetPath; }
	const FHitResult& GetLastHitResult() const { return LastHitResult; }
	// Where on the hovered widget component it points (widget pixels).
	FVector2D Get2DHitLocation() const { return LocalHitLocation; }
	// The Slate user its pointer belongs to (made on first use).
	int32 GetSlateUserIndex() const;

	// Which virtual user it is (pointers of one user share focus) and which of its pointers.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	int32 VirtualUserIndex = 0;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PointerIndex = 0.f;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionChannel> TraceChannel = ECC_Visibility;
	UPROPERTY(EditAnywhere)
	float InteractionDistance = 500.f;
	UPROPERTY(EditAnywhere)
	EWidgetInteractionSource InteractionSource = EWidgetInteractionSource::World;
	UPROPERTY(EditAnywhere)
	bool bEnableHitTesting = true;
	UPROPERTY(EditAnywhere)
	bool bShowDebug = false;
	UPROPERTY(EditAnywhere)
	FLinearColor DebugColor = FLinearColor::Red;

	UPROPERTY(BlueprintAssignable)
	FOnHoveredWidgetChanged OnHoveredWidgetChanged;

private:
	// The hit of the current source (false when it hits nothing).
	bool FindHit(FHitResult& OutHit) const;
	FPointerEvent MakePointerEvent(FKey EffectingButton = FKey(), float WheelDelta = 0.f) const;
	uint32 GetPointerIndexValue() const;
	// Moves the pointer off every widget (on deactivation).
	void LeaveWidgets();

	FHitResult CustomHitResult;
	FHitResult LastHitResult;
	TWeakObjectPtr<UWidgetComponent> HoveredWidgetComponent;
	FWeakWidgetPath LastWidgetPath;
	FVector2D LocalHitLocation = FVector2D(0.0, 0.0);
	FVector2D LastLocalHitLocation = FVector2D(0.0, 0.0);
	TSet<FKey> PressedKeys;
	bool bIsHoveredWidgetInteractable = false;
	bool bIsHoveredWidgetFocusable = false;
	bool bIsHoveredWidgetHitTestVisible = false;
	mutable TSharedPtr<FSlateVirtualUserHandle> VirtualUser;
	mutable int32 VirtualUserFor = INDEX_NONE;
};
