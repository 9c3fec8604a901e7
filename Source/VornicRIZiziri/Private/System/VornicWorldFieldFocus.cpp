// Keyboard focus for text fields of in-world pages.
#include "System/VornicWorldFieldFocus.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "TimerManager.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

namespace
{
	// True when Widget is Candidate or lies below it in the widget tree.
	bool IsWithin(const TSharedPtr<SWidget>& Widget, const TSharedPtr<SWidget>& Candidate)
	{
		if (!Widget)
		{
			return false;
		}
		TSharedPtr<SWidget> Current = Widget;
		// Climbs from parent to parent, so a widget counts as lying within itself. A null
		// Candidate never matches, because the loop ends at the first null.
		while (Current)
		{
			if (Current == Candidate)
			{
				return true;
			}
			Current = Current->GetParentWidget();
		}
		return false;
	}
}

FVornicFieldFocusInput::FVornicFieldFocusInput(UVornicWorldFieldFocus* InOwner)
	: Owner(InOwner)
{
}

void FVornicFieldFocusInput::Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor)
{
	(void)DeltaTime;
	(void)SlateApp;
	(void)Cursor;
}

// Ends a release that HandleFocusChanging put off. An input preprocessor sees the button before
// the widgets do, and ScenePressed may have cancelled the release in the meantime.
bool FVornicFieldFocusInput::HandleMouseButtonUpEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent)
{
	(void)SlateApp;
	(void)MouseEvent;
	UVornicWorldFieldFocus* Focus = Owner.Get();
	if (Focus && Focus->bReleaseOnMouseUp)
	{
		Focus->bReleaseOnMouseUp = false;
		Focus->ReleaseField();
	}
	// False lets the event travel on, so widgets still receive the mouse up.
	return false;
}

bool UVornicWorldFieldFocus::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return true;
}

void UVornicWorldFieldFocus::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// Without Slate, as on a dedicated server, nothing is registered. The methods that touch focus
	// test for it again for the same reason.
	if (!FSlateApplication::IsInitialized())
	{
		return;
	}
	FSlateApplication& Slate = FSlateApplication::Get();
	FocusChangingHandle = Slate.OnFocusChanging().AddUObject(this, &UVornicWorldFieldFocus::HandleFocusChanging);
	InputProcessor = MakeShared<FVornicFieldFocusInput>(this);
	Slate.RegisterInputPreProcessor(InputProcessor);
}

void UVornicWorldFieldFocus::Deinitialize()
{
	// Slate can be shut down before this subsystem; the handles are then only reset, as there is
	// nothing left to unregister from.
	if (FSlateApplication::IsInitialized())
	{
		FSlateApplication& Slate = FSlateApplication::Get();
		if (FocusChangingHandle.IsValid())
		{
			Slate.OnFocusChanging().Remove(FocusChangingHandle);
		}
		if (InputProcessor)
		{
			Slate.UnregisterInputPreProcessor(InputProcessor);
		}
	}
	FocusChangingHandle.Reset();
	InputProcessor.Reset();
	EditedField.Reset();
	Super::Deinitialize();
}

// True only for a valid viewer controller outside VR mode. In VR, BeginPageEdit therefore does
// nothing and the keyboard focus stays where it is.
bool UVornicWorldFieldFocus::HardwareKeyboardDrivesScene() const
{
	UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	if (!World)
	{
		return false;
	}
	const AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	return IsValid(Controller) && !Controller->IsVRMode();
}

void UVornicWorldFieldFocus::BeginPageEdit(TSharedPtr<SWidget> Widget)
{
	if (!Widget || !FSlateApplication::IsInitialized() || !HardwareKeyboardDrivesScene())
	{
		return;
	}
	EditedField = Widget;
	// A release still pending from an earlier field must not end this new edit at the next mouse
	// up.
	bReleaseOnMouseUp = false;
	KeyboardFollowsField();
}

void UVornicWorldFieldFocus::EndPageEdit(TSharedPtr<SWidget> Widget)
{
	const TSharedPtr<SWidget> Field = EditedField.Pin();
	if (!Widget || !Field)
	{
		return;
	}
	// A late end from a field that was already replaced is ignored, so it cannot close the newer
	// edit.
	if (Widget == Field)
	{
		ReleaseField();
	}
}

void UVornicWorldFieldFocus::KeyboardFollowsField()
{
	const TSharedPtr<SWidget> Field = EditedField.Pin();
	if (!Field || !FSlateApplication::IsInitialized())
	{
		return;
	}
	FSlateApplication& Slate = FSlateApplication::Get();
	const int32 KeyboardUser = Slate.GetUserIndexForKeyboard();
	// Focus that is already on the field or on a widget inside it is left alone, so the inner
	// widget keeps it.
	if (IsWithin(Slate.GetUserFocusedWidget(KeyboardUser), Field))
	{
		return;
	}
	// The inner widget that an in-world pointer focused, when there is one.
	TSharedPtr<SWidget> Target = Field;
	// Users without a cursor stand for in-world pointers. The closing true includes virtual users,
	// which ForEachUser otherwise leaves out. If several have focus inside the field, the last one
	// visited decides.
	Slate.ForEachUser(
		[&Target, &Field](FSlateUser& User) {
			if (!User.HasCursor())
			{
				const TSharedPtr<SWidget> Focused = User.GetFocusedWidget();
				if (IsWithin(Focused, Field))
				{
					Target = Focused;
				}
			}
		},
		true);
	Slate.SetUserFocus(KeyboardUser, Target, EFocusCause::SetDirectly);
}

void UVornicWorldFieldFocus::ReleaseField()
{
	const TSharedPtr<SWidget> Field = EditedField.Pin();
	// Forgotten before any focus is cleared: clearing raises HandleFocusChanging, which would
	// otherwise still find the field and schedule a second release.
	EditedField.Reset();
	bReleaseOnMouseUp = false;
	if (!Field || !FSlateApplication::IsInitialized())
	{
		return;
	}
	FSlateApplication& Slate = FSlateApplication::Get();
	// Collected first and cleared afterwards, so focus does not change while Slate is walking its
	// users.
	TArray<int32> UsersInField;
	Slate.ForEachUser(
		[&UsersInField, &Field](FSlateUser& User) {
			if (!User.HasCursor() && IsWithin(User.GetFocusedWidget(), Field))
			{
				UsersInField.Add(User.GetUserIndex());
			}
		},
		true);
	for (const int32 User : UsersInField)
	{
		Slate.ClearUserFocus(User, EFocusCause::Cleared);
	}
	const int32 KeyboardUser = Slate.GetUserIndexForKeyboard();
	const TSharedPtr<SWidget> KeyboardFocus = Slate.GetUserFocusedWidget(KeyboardUser);
	// The viewport takes the keyboard only if it has no focus or is still in the field; focus that
	// has moved to another widget stays there.
	if (!KeyboardFocus || IsWithin(KeyboardFocus, Field))
	{
		Slate.SetUserFocusToGameViewport(KeyboardUser, EFocusCause::SetDirectly);
	}
}

// Runs the function on the next tick, or drops it when there is no world now or when the subsystem
// or Slate is gone by then.
void UVornicWorldFieldFocus::NextTick(TFunction<void()> Function)
{
	UGameInstance* GameInstance = GetGameInstance();
	UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	TWeakObjectPtr<UVornicWorldFieldFocus> WeakThis(this);
	World->GetTimerManager().SetTimerForNextTick([WeakThis, Function = MoveTemp(Function)]() {
		if (WeakThis.IsValid() && FSlateApplication::IsInitialized())
		{
			Function();
		}
	});
}

void UVornicWorldFieldFocus::HandleFocusChanging(const FFocusEvent& FocusEvent, const FWeakWidgetPath& OldFocusPath,
	const TSharedPtr<SWidget>& OldFocusedWidget, const FWidgetPath& NewFocusPath, const TSharedPtr<SWidget>& NewFocusedWidget)
{
	(void)OldFocusPath;
	(void)NewFocusPath;
	const TSharedPtr<SWidget> Field = EditedField.Pin();
	if (!Field)
	{
		return;
	}
	// Only a focus that leaves the field matters.
	if (!IsWithin(OldFocusedWidget, Field) || IsWithin(NewFocusedWidget, Field))
	{
		return;
	}
	const bool bKeyboardUser = FSlateApplication::IsInitialized()
		&& FocusEvent.GetUser() == static_cast<uint32>(FSlateApplication::Get().GetUserIndexForKeyboard());
	// A mouse press may have landed on the page that holds the field, which is known only once
	// ScenePressed names the actor. The release therefore waits for the mouse up.
	if (bKeyboardUser && FocusEvent.GetCause() == EFocusCause::Mouse)
	{
		bReleaseOnMouseUp = true;
		return;
	}
	const TWeakPtr<SWidget> LeftField = Field;
	TWeakObjectPtr<UVornicWorldFieldFocus> WeakThis(this);
	NextTick([WeakThis, LeftField]() {
		UVornicWorldFieldFocus* Self = WeakThis.Get();
		const TSharedPtr<SWidget> Still = LeftField.Pin();
		// Acts only if the same field is still being edited; an EndPageEdit or a new BeginPageEdit
		// before the tick makes this do nothing.
		if (Self && Still && Self->EditedField.Pin() == Still)
		{
			Self->ReleaseField();
		}
	});
}

// Has to arrive between the focus change and the mouse up. When the pressed actor carries the page
// with the field, it cancels the pending release and returns the keyboard to the field.
void UVornicWorldFieldFocus::ScenePressed(AActor* Actor)
{
	const TSharedPtr<SWidget> Field = EditedField.Pin();
	if (!bReleaseOnMouseUp || !Actor || !Field)
	{
		return;
	}
	TArray<UWidgetComponent*> Components;
	Actor->GetComponents<UWidgetComponent>(Components);
	for (UWidgetComponent* Component : Components)
	{
		// A widget component hosts its page in a Slate window of its own, so a field below that
		// window belongs to this component.
		if (Component && IsWithin(Field, Component->GetSlateWindow()))
		{
			bReleaseOnMouseUp = false;
			KeyboardFollowsField();
			return;
		}
	}
}
