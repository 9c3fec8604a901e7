/*
 * Places the keyboard widget in the world, keeps it with the user's pawn and turns pointer events
 * into clicks or a drag. Each pointer's hit is recorded first; a later press looks at that record
 * and either grabs the frame or is passed to the widget as a left mouse button. While dragging,
 * the keyboard hangs on the pointer's ray, and otherwise it can follow the pawn through a stored
 * relative transform. Its placement, drag and follow code share that anchor, so moves made for the
 * user end by capturing it again.
 */
#include "GUI/SceneUI/VornicSceneUIKeyboardActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "GameFramework/Pawn.h"
#include "GUI/SceneUI/VornicSceneUIKeyboard.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "VornicTrueColorUI.h"

AVornicSceneUIKeyboardActor::AVornicSceneUIKeyboardActor()
{
	KeyboardWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("KeyboardWidget"));
	SetRootComponent(KeyboardWidgetComponent);
	KeyboardWidgetComponent->SetRelativeLocation(FVector::ZeroVector);
	KeyboardWidgetComponent->SetDrawSize(FVector2D(620.0, 360.0));
	// At this scale the draw size of 620 by 360 covers 62 by 36 world units.
	KeyboardWidgetComponent->SetRelativeScale3D(FVector(0.1, 0.1, 0.1));
	KeyboardWidgetComponent->SetTwoSided(true);
	KeyboardWidgetComponent->SetWindowFocusable(false);
	KeyboardWidgetComponent->SetVisibility(false, true);
	KeyboardWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	PrimaryActorTick.bCanEverTick = true;
	// Ticking is needed only for a drag or for following, so it starts switched off.
	PrimaryActorTick.bStartWithTickEnabled = false;
	PrimaryActorTick.TickGroup = TG_PostPhysics;
}

void AVornicSceneUIKeyboardActor::BeginPlay()
{
	Super::BeginPlay();
	// The widget is created only if an owning controller exists at this moment; the component is
	// set up either way.
	if (AVornicController* Controller = GetOwningController().Get())
	{
		KeyboardWidget = CreateWidget<UVornicSceneUIKeyboard>(Controller, UVornicSceneUIKeyboard::StaticClass());
		if (KeyboardWidget)
		{
			KeyboardWidgetComponent->SetWidget(KeyboardWidget);
		}
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::Masked, KeyboardWidgetComponent);
	FVornicTrueColorUI::RegisterWidget(KeyboardWidgetComponent);
	// Found by the GUI actors' pointer trace, whatever the draw mode set up.
	KeyboardWidgetComponent->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Block);
}

// Puts the keyboard 75 units ahead of the eyes and 42 below them, tilted by 35 degrees.
void AVornicSceneUIKeyboardActor::UpdateWithView()
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector Eyes;
	FRotator View;
	Character->GetView(Eyes, View);
	// Without the pitch, looking up or down does not move the keyboard nearer or change its
	// height.
	View.Pitch = 0.0;
	const FVector Forward = View.Vector();
	// Half a turn makes the front face the viewer: a view yaw of 90 gives 270.
	KeyboardWidgetComponent->SetWorldRotation(FRotator(35.0, View.Yaw + 180.0, 0.0));
	KeyboardWidgetComponent->SetWorldLocation(Eyes + 75.0 * Forward + FVector(0.0, 0.0, -42.0));
	CaptureAnchor();
}

void AVornicSceneUIKeyboardActor::CaptureAnchor()
{
	AVornicController* Controller = GetOwningController().Get();
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	USceneComponent* PawnRoot = Pawn ? Pawn->GetRootComponent() : nullptr;
	if (!PawnRoot)
	{
		// With no anchor stored, FollowAnchor places the keyboard afresh as soon as a pawn is
		// there.
		AnchorComponent.Reset();
		return;
	}
	AnchorComponent = PawnRoot;
	AnchorTransform = PawnRoot->GetComponentTransform();
	// Where the keyboard sits as seen from the pawn's root; FollowAnchor applies it to later
	// poses.
	AnchorRelativeTransform = KeyboardWidgetComponent->GetComponentTransform().GetRelativeTransform(AnchorTransform);
}

// Carries the keyboard rigidly along with the pawn. A new pawn or a jump beyond FollowJumpDistance
// places it by the view instead.
void AVornicSceneUIKeyboardActor::FollowAnchor()
{
	AVornicController* Controller = GetOwningController().Get();
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	USceneComponent* PawnRoot = Pawn ? Pawn->GetRootComponent() : nullptr;
	if (!PawnRoot)
	{
		return;
	}
	if (AnchorComponent.Get() != PawnRoot)
	{
		UpdateWithView();
		return;
	}
	const FTransform Now = PawnRoot->GetComponentTransform();
	// The stored transform is left alone here, so slow drift adds up until it exceeds the
	// tolerance and is then followed.
	if (Now.Equals(AnchorTransform, 1e-4))
	{
		return;
	}
	if (FVector::Dist(Now.GetLocation(), AnchorTransform.GetLocation()) > FollowJumpDistance)
	{
		UpdateWithView();
		return;
	}
	AnchorTransform = Now;
	const FTransform Placed = AnchorRelativeTransform * AnchorTransform;
	KeyboardWidgetComponent->SetWorldLocationAndRotation(Placed.GetLocation(), Placed.GetRotation());
}

// Turns the keyboard towards the eyes without moving it. One seen 30 degrees below eye level is
// tilted up by 30; the tilt stops at 60 either way.
void AVornicSceneUIKeyboardActor::FaceUser()
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector Eyes;
	FRotator View;
	Character->GetView(Eyes, View);
	const FRotator Toward = (KeyboardWidgetComponent->GetComponentLocation() - Eyes).Rotation();
	KeyboardWidgetComponent->SetWorldRotation(FRotator(FMath::Clamp(-Toward.Pitch, -60.0, 60.0), Toward.Yaw + 180.0, 0.0));
}

void AVornicSceneUIKeyboardActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (bDragging)
	{
		IVornicCharacterInterface* Character = GetOwningCharacter();
		FCharacterMoveTransformInfo Info;
		if (Character && Character->GetMoveTransformInfo(Info, DragPointer))
		{
			const FQuat Ray = Info.MoveDirection.ToOrientationQuat();
			// Reverses the calculation made in OnPress, so the grabbed spot stays on the ray.
			KeyboardWidgetComponent->SetWorldLocation(Info.MovePosition + Ray.RotateVector(DragOffset));
			FaceUser();
		}
	}
	else if (bFollowAnchor)
	{
		FollowAnchor();
	}
}

void AVornicSceneUIKeyboardActor::SetFrameBit(int32 Pointer, bool bOn)
{
	// Only indices 0..31 fit the mask; others are never on the frame.
	if (Pointer < 0 || Pointer >= MaxFramePointers)
	{
		return;
	}
	// Each pointer owns one bit: pointer 3 sets or clears the value 8 and leaves the others as
	// they are.
	const uint32 Bit = 1u << uint32(Pointer);
	FramePointerMask = bOn ? (FramePointerMask | Bit) : (FramePointerMask & ~Bit);
}

bool AVornicSceneUIKeyboardActor::IsFrameBitSet(int32 Pointer) const
{
	return Pointer >= 0 && Pointer < MaxFramePointers && (FramePointerMask & (1u << uint32(Pointer))) != 0;
}

void AVornicSceneUIKeyboardActor::UpdateFrameHover()
{
	const bool bHovered = FramePointerMask != 0;
	// The outline is redrawn only when the first pointer arrives on the frame or the last one
	// leaves it.
	if (KeyboardWidget && KeyboardWidget->bFrameHovered != bHovered)
	{
		KeyboardWidget->bFrameHovered = bHovered;
		KeyboardWidget->ApplyCardOutline();
	}
}

bool AVornicSceneUIKeyboardActor::PointerTouchesKeyboard(int32 Pointer) const
{
	const TWeakObjectPtr<UPrimitiveComponent>* Touched = PointerComponents.Find(Pointer);
	return Touched && Touched->Get() == KeyboardWidgetComponent;
}

// Records where a pointer is on the keyboard and feeds the hit to its interaction component.
// During a drag hits are accepted without being evaluated, so the frame state cannot change under
// the grab.
bool AVornicSceneUIKeyboardActor::OnGUIHit(const FHitResult& Hit, int32 Pointer)
{
	if (bDragging)
	{
		return true;
	}
	if (Hit.GetComponent() != KeyboardWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, KeyboardWidgetComponent, Path);
	if (!IsValidHitOnWidget(Path))
	{
		return false;
	}
	FVector2D Local;
	KeyboardWidgetComponent->GetLocalHitLocation(Hit.ImpactPoint, Local);
	// An interactive widget under the pointer always wins over the frame test.
	if (IsInteractiveWidgetPath(Path))
	{
		SetFrameBit(Pointer, false);
	}
	else
	{
		SetFrameBit(Pointer, !KeyboardWidget || KeyboardWidget->IsOnFrame(Local));
	}
	UpdateFrameHover();

	IVornicCharacterInterface* Character = GetOwningCharacter();
	UWidgetInteractionComponent* Interaction = Character ? Character->GetWidgetInteraction(Pointer) : nullptr;
	if (!Interaction)
	{
		return false;
	}
	Interaction->SetCustomHitResult(Hit);
	// OnPress, OnRelease and EndGUIHit check this entry, so a pointer without a recorded hit is
	// ignored there.
	PointerComponents.Add(Pointer, Hit.GetComponent());
	PointerHits.Add(Pointer, Hit);
	return true;
}

void AVornicSceneUIKeyboardActor::OnPress(int32 Pointer)
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (bDragging || !PointerTouchesKeyboard(Pointer) || !Character)
	{
		return;
	}
	FCharacterMoveTransformInfo Info;
	if (IsFrameBitSet(Pointer) && Character->GetMoveTransformInfo(Info, Pointer))
	{
		const FQuat Ray = Info.MoveDirection.ToOrientationQuat();
		// The offset is kept in the ray's own axes, so it turns with the pointer. A keyboard 70
		// units straight ahead along the ray gives (70, 0, 0).
		DragOffset = Ray.UnrotateVector(KeyboardWidgetComponent->GetComponentLocation() - Info.MovePosition);
		DragPointer = Pointer;
		bDragging = true;
		SetActorTickEnabled(true);
		if (KeyboardWidget)
		{
			KeyboardWidget->bFrameGrabbed = true;
			KeyboardWidget->ApplyCardOutline();
		}
		return;
	}
	if (UWidgetInteractionComponent* Interaction = Character->GetWidgetInteraction(Pointer))
	{
		Interaction->PressPointerKey(EKeys::LeftMouseButton);
	}
}

void AVornicSceneUIKeyboardActor::EndDrag()
{
	bDragging = false;
	DragPointer = -1;
	SetActorTickEnabled(bFollowAnchor);
	// Facing comes before the capture, so the anchor holds the final rotation as well.
	FaceUser();
	// Where the keyboard was dropped becomes its anchored place.
	CaptureAnchor();
	if (KeyboardWidget)
	{
		KeyboardWidget->bFrameGrabbed = false;
		KeyboardWidget->ApplyCardOutline();
	}
}

void AVornicSceneUIKeyboardActor::OnRelease(int32 Pointer)
{
	if (bDragging)
	{
		// Releases of other pointers are swallowed until the dragging one lets go.
		if (Pointer == DragPointer)
		{
			EndDrag();
		}
		return;
	}
	IVornicCharacterInterface* Character = GetOwningCharacter();
	UWidgetInteractionComponent* Interaction = Character ? Character->GetWidgetInteraction(Pointer) : nullptr;
	if (PointerTouchesKeyboard(Pointer) && Interaction)
	{
		Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	}
}

void AVornicSceneUIKeyboardActor::EndGUIHit(int32 Pointer)
{
	if (bDragging && Pointer == DragPointer)
	{
		EndDrag();
		return;
	}
	SetFrameBit(Pointer, false);
	PointerHits.Remove(Pointer);
	UpdateFrameHover();
	IVornicCharacterInterface* Character = GetOwningCharacter();
	UWidgetInteractionComponent* Interaction = Character ? Character->GetWidgetInteraction(Pointer) : nullptr;
	if (PointerTouchesKeyboard(Pointer) && Interaction)
	{
		// The widget sees the pointer leave.
		Interaction->SetCustomHitResult(FHitResult());
	}
	// Removed last, because PointerTouchesKeyboard above still reads this entry.
	PointerComponents.Remove(Pointer);
}

void AVornicSceneUIKeyboardActor::OnMouseWheel(float Delta, int32 Pointer)
{
	(void)Delta;
	(void)Pointer;
}
