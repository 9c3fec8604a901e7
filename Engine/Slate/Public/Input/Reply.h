// FReply: a widget's answer to an event: handled or not, plus what the application should do next
// (capture or release the pointer, move a user's focus, navigate).
#pragma once

#include "CoreMinimal.h"
#include "Input/Events.h"
#include "Templates/SharedPointer.h"
#include "Types/SlateEnums.h"

class SWidget;

class SLATE_API FReply
{
public:
	static FReply Handled() { return FReply(true); }
	static FReply Unhandled() { return FReply(false); }

	bool IsEventHandled() const { return bIsHandled; }

	FReply& CaptureMouse(TSharedRef<SWidget> InMouseCaptor)
	{
		MouseCaptor = InMouseCaptor;
		return *this;
	}
	FReply& ReleaseMouseCapture()
	{
		bReleaseMouseCapture = true;
		MouseCaptor.Reset();
		return *this;
	}
	FReply& SetUserFocus(TSharedRef<SWidget> GiveMeFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly, bool bInAllUsers = false)
	{
		FocusRecipient = GiveMeFocus;
		FocusChangeReason = ReasonFocusIsChanging;
		bReleaseUserFocus = false;
		bAllUsers = bInAllUsers;
		return *this;
	}
	FReply& ClearUserFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly, bool bInAllUsers = false)
	{
		FocusRecipient.Reset();
		FocusChangeReason = ReasonFocusIsChanging;
		bReleaseUserFocus = true;
		bAllUsers = bInAllUsers;
		return *this;
	}
	FReply& SetNavigation(EUINavigation InNavigationType, ENavigationGenesis InGenesis = ENavigationGenesis::User)
	{
		NavigationType = InNavigationType;
		NavigationGenesis = InGenesis;
		return *this;
	}
	// Accepted for compatibility; the headless application neither throttles nor locks the mouse.
	FReply& PreventThrottling() { return *this; }
	FReply& LockMouseToWidget(TSharedRef<SWidget>) { return *this; }
	FReply& ReleaseMouseLock() { return *this; }
	FReply& UseHighPrecisionMouseMovement(TSharedRef<SWidget>) { return *this; }
	FReply& SetMousePos(const FIntPoint&) { return *this; }
	// Starts watching for a drag of the captured pointer (the widget gets OnDragDetected).
	FReply& DetectDrag(const TSharedRef<SWidget>& DetectDragInMe, FKey MouseButton)
	{
		DetectDragForWidget = DetectDragInMe;
		DetectDragButton = MouseButton;
		return *this;
	}

	TSharedPtr<SWidget> GetMouseCaptor() const { return MouseCaptor; }
	bool ShouldReleaseMouse() const { return bReleaseMouseCapture; }
	TSharedPtr<SWidget> GetUserFocusRecepient() const { return FocusRecipient; }
	bool ShouldReleaseUserFocus() const { return bReleaseUserFocus; }
	bool AffectsAllUsers() const { return bAllUsers; }
	EFocusCause GetFocusCause() const { return FocusChangeReason; }
	EUINavigation GetNavigationType() const { return NavigationType; }
	ENavigationGenesis GetNavigationGenesis() const { return NavigationGenesis; }
	TSharedPtr<SWidget> GetDetectDragRequest() const { return DetectDragForWidget; }
	FKey GetDetectDragRequestButton() const { return DetectDragButton; }

private:
	explicit FReply(bool bInHandled) : bIsHandled(bInHandled) {}

	bool bIsHandled = false;
	bool bReleaseMouseCapture = false;
	bool bReleaseUserFocus = false;
	bool bAllUsers = false;
	EFocusCause FocusChangeReason = EFocusCause::SetDirectly;
	EUINavigation NavigationType = EUINavigation::Invalid;
	ENavigationGenesis NavigationGenesis = ENavigationGenesis::User;
	TSharedPtr<SWidget> MouseCaptor;
	TSharedPtr<SWidget> FocusRecipient;
	TSharedPtr<SWidget> DetectDragForWidget;
	FKey DetectDragButton;
};


class SLATE_API FNavigationReply
{
public:
	static FNavigationReply Escape() { return FNavigationReply(EUINavigationRule::Escape); }
	static FNavigationReply Stop() { return FNavigationReply(EUINavigationRule::Stop); }
	static FNavigationReply Wrap() { return FNavigationReply(EUINavigationRule::Wrap); }
	static FNavigationReply Explicit(TSharedPtr<SWidget> InFocusRecipient)
	{
		FNavigationReply Reply(EUINavigationRule::Explicit);
		Reply.FocusRecipient = InFocusRecipient;
		return Reply;
	}
	EUINavigationRule GetBoundaryRule() const { return BoundaryRule; }
	TSharedPtr<SWidget> GetFocusRecipient() const { return FocusRecipient; }

private:
	explicit FNavigationReply(EUINavigationRule InRule) : BoundaryRule(InRule) {}
	EUINavigationRule BoundaryRule = EUINavigationRule::Escape;
	TSharedPtr<SWidget> FocusRecipient;
};
