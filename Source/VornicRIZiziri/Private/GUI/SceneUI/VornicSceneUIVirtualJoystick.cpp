/*
 * Draws a round on-screen stick and feeds its deflection to Slate as gamepad analog input, so that
 * game code can read it like a real stick. Touch and mouse events share one path: Grab records the
 * pointer and captures it, Drag updates Axis, and Let or a lost capture ends in Release. Pointer
 * events only change Axis; NativeTick sends it every frame while the stick is held. After a
 * release, zeros are sent for a number of further frames.
 */
#include "GUI/SceneUI/VornicSceneUIVirtualJoystick.h"

#include "Components/Border.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Widgets/SWidget.h"

void UVornicSceneUIVirtualJoystick::BuildLayout()
{
	// A stick is never mirrored: right is right in every culture.
	SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
	USizeBox* Root = NewWidget<USizeBox>(TEXT("SceneUIStick"));
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	if (!Root || !Layers)
	{
		return;
	}
	Root->SetWidthOverride(BaseSize);
	Root->SetHeightOverride(BaseSize);
	Root->AddChild(Layers);
	WidgetTree->RootWidget = Root;
	FLinearColor BaseFill = FVornicNewPortalStyle::Text();
	BaseFill.A = 0.10f;
	FLinearColor BaseLine = FVornicNewPortalStyle::Text();
	BaseLine.A = 0.55f;
	// Half the size as corner radius turns the square border into a circle; the knob is made the
	// same way.
	if (UBorder* Base = NewRoundedBorder(BaseFill, BaseSize * 0.5f, BaseLine, 2.f, TEXT("SceneUIStickBase")))
	{
		// Base and knob let the pointer through, so the events arrive at the stick itself and its
		// geometry is the one used for the drag.
		Base->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, Base, HAlign_Fill, VAlign_Fill);
	}
	FLinearColor KnobLine = FVornicNewPortalStyle::Text();
	KnobLine.A = 0.35f;
	USizeBox* KnobBox = NewWidget<USizeBox>(nullptr);
	Knob = NewRoundedBorder(FVornicNewPortalStyle::Bg(), KnobSize * 0.5f, KnobLine, 1.f, TEXT("SceneUIStickKnob"));
	if (KnobBox && Knob)
	{
		KnobBox->SetWidthOverride(KnobSize);
		KnobBox->SetHeightOverride(KnobSize);
		KnobBox->SetVisibility(ESlateVisibility::HitTestInvisible);
		KnobBox->AddChild(Knob);
		// Centred in the layout, so a render translation of zero is the rest position and
		// ApplyDrag can use the offset from the centre as it is.
		AddTo(Layers, KnobBox, HAlign_Center, VAlign_Center);
	}
	// The stick itself takes the pointer (a stick its host keeps collapsed stays so).
	if (GetVisibility() != ESlateVisibility::Collapsed)
	{
		SetVisibility(ESlateVisibility::Visible);
	}
}

void UVornicSceneUIVirtualJoystick::ApplyDrag(const FGeometry& Geometry, const FVector2D& ScreenPosition)
{
	// Converts to local space first, so the result does not depend on screen position or DPI
	// scale, then measures from the centre of the widget.
	FVector2D Offset = Geometry.AbsoluteToLocal(ScreenPosition) - Geometry.GetLocalSize() * 0.5;
	const double Length = Offset.Size();
	if (Length > KnobTravel)
	{
		// Shortens the offset to the rim but keeps its direction. With a KnobTravel of 25, an
		// offset of (30, 40) has length 50, becomes (15, 20) and gives an Axis of (0.6, 0.8).
		// KnobTravel must be above zero, which also keeps Length from being zero here.
		Offset *= KnobTravel / Length;
	}
	if (Knob)
	{
		Knob->SetRenderTranslation(Offset);
	}
	Axis = Offset * (1.0 / KnobTravel);
}

void UVornicSceneUIVirtualJoystick::SendAxis(const FVector2D& InAxis) const
{
	if (!FSlateApplication::IsInitialized())
	{
		return;
	}
	FSlateApplication& App = FSlateApplication::Get();
	// The first local user's gamepad.
	const int32 User = 0;
	App.OnControllerAnalog(bLeftStick ? TEXT("Gamepad_LeftX") : TEXT("Gamepad_RightX"), User, float(InAxis.X));
	// Y is negated because local Y grows downwards while a gamepad stick pushed up reports a
	// positive value.
	App.OnControllerAnalog(bLeftStick ? TEXT("Gamepad_LeftY") : TEXT("Gamepad_RightY"), User, float(-InAxis.Y));
}

void UVornicSceneUIVirtualJoystick::Release()
{
	// The state is cleared before anything is sent, so a capture-lost notice that follows finds
	// the stick inactive and does not release it twice.
	bActive = false;
	PointerIndex = -1;
	Axis = FVector2D::ZeroVector;
	if (Knob)
	{
		Knob->SetRenderTranslation(FVector2D::ZeroVector);
	}
	SendAxis(FVector2D::ZeroVector);
	// NativeTick repeats the zero for this many frames after the one sent above.
	ZeroFramesLeft = ZeroFramesAfterRelease;
}

void UVornicSceneUIVirtualJoystick::ResetStick()
{
	Release();
}

bool UVornicSceneUIVirtualJoystick::HasPointerCapture() const
{
	const TSharedPtr<SWidget> Slate = GetCachedWidget();
	// Before the Slate widget is built there is nothing to hold a capture, so the answer is false.
	return Slate.IsValid() && Slate->HasMouseCapture();
}

FReply UVornicSceneUIVirtualJoystick::Grab(const FGeometry& Geometry, const FPointerEvent& Event)
{
	bActive = true;
	PointerIndex = int32(Event.GetPointerIndex());
	// The press itself already deflects the stick: touching away from the centre moves the knob
	// there without waiting for a drag.
	ApplyDrag(Geometry, Event.GetScreenSpacePosition());
	// The stick's own Slate widget keeps the pointer until the release.
	return FReply::Handled().CaptureMouse(TakeWidget());
}

FReply UVornicSceneUIVirtualJoystick::Drag(const FGeometry& Geometry, const FPointerEvent& Event)
{
	// Only the pointer that took the stick may move it; other fingers are passed on unhandled.
	if (!bActive || int32(Event.GetPointerIndex()) != PointerIndex)
	{
		return FReply::Unhandled();
	}
	ApplyDrag(Geometry, Event.GetScreenSpacePosition());
	return FReply::Handled();
}

FReply UVornicSceneUIVirtualJoystick::Let(const FPointerEvent& Event)
{
	if (!bActive || int32(Event.GetPointerIndex()) != PointerIndex)
	{
		return FReply::Unhandled();
	}
	Release();
	return FReply::Handled().ReleaseMouseCapture();
}

FReply UVornicSceneUIVirtualJoystick::NativeOnTouchStarted(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	// Another finger holds the stick: this one goes to whatever lies beneath.
	if (bActive)
	{
		return FReply::Unhandled();
	}
	return Grab(InGeometry, InGestureEvent);
}

FReply UVornicSceneUIVirtualJoystick::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	// Slate offers an unhandled touch again as a mouse press. Without this test, a second finger
	// refused by NativeOnTouchStarted would take the stick over from the first.
	if (InMouseEvent.IsTouchEvent())
	{
		return FReply::Unhandled();
	}
	return Grab(InGeometry, InMouseEvent);
}

FReply UVornicSceneUIVirtualJoystick::NativeOnTouchMoved(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	return Drag(InGeometry, InGestureEvent);
}

FReply UVornicSceneUIVirtualJoystick::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	return Drag(InGeometry, InMouseEvent);
}

FReply UVornicSceneUIVirtualJoystick::NativeOnTouchEnded(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent)
{
	(void)InGeometry;
	return Let(InGestureEvent);
}

FReply UVornicSceneUIVirtualJoystick::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	return Let(InMouseEvent);
}

void UVornicSceneUIVirtualJoystick::NativeOnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent)
{
	Super::NativeOnMouseCaptureLost(CaptureLostEvent);
	if (bActive)
	{
		Release();
	}
}

void UVornicSceneUIVirtualJoystick::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (bActive)
	{
		// A held stick keeps driving the pawn without pointer motion; a capture lost without notice
		// lets it go.
		if (HasPointerCapture())
		{
			SendAxis(Axis);
		}
		else
		{
			Release();
		}
	}
	else if (ZeroFramesLeft > 0)
	{
		// Counts down only while the stick is free; a new grab takes the branch above and its own
		// Axis is sent instead.
		--ZeroFramesLeft;
		SendAxis(FVector2D::ZeroVector);
	}
}
