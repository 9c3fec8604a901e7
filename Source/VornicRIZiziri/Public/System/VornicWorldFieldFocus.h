// UVornicWorldFieldFocus keeps the hardware keyboard with a text field of a page hung in the 3D
// world while the page says one of its fields is being edited: it moves the keyboard user's focus
// into the field, keeps it there when a click on the same in-world widget briefly takes it away,
// and hands the keyboard back to the game viewport when editing ends or the user clicks elsewhere.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Framework/Application/IInputProcessor.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWorldFieldFocus.generated.h"

class AActor;
class FFocusEvent;
class FWeakWidgetPath;
class FWidgetPath;
class SWidget;
class UVornicWorldFieldFocus;

// Ends a pending edit on the mouse-button release that follows a mouse focus change out of the field.
class VORNICRIZIZIRI_API FVornicFieldFocusInput : public IInputProcessor
{
public:
	explicit FVornicFieldFocusInput(UVornicWorldFieldFocus* InOwner);
	~FVornicFieldFocusInput() override = default;

	void Tick(const float DeltaTime, FSlateApplication& SlateApp, TSharedRef<ICursor> Cursor) override;
	// Never consumes the release.
	bool HandleMouseButtonUpEvent(FSlateApplication& SlateApp, const FPointerEvent& MouseEvent) override;

private:
	TWeakObjectPtr<UVornicWorldFieldFocus> Owner;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicWorldFieldFocus : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// A page reports that one of its fields gained or lost focus.
	void BeginPageEdit(TSharedPtr<SWidget> Widget);
	void EndPageEdit(TSharedPtr<SWidget> Widget);
	// A press on a scene actor: restores a pending edit whose field lies in one of its widget components.
	void ScenePressed(AActor* Actor);
	// True when the first player controller is the viewer's own, alive and not in VR.
	bool HardwareKeyboardDrivesScene() const;

	TSharedPtr<SWidget> GetEditedField() const { return EditedField.Pin(); }
	bool IsReleasePendingOnMouseUp() const { return bReleaseOnMouseUp; }

private:
	friend class FVornicFieldFocusInput;

	void KeyboardFollowsField();
	void ReleaseField();
	void NextTick(TFunction<void()> Function);
	void HandleFocusChanging(const FFocusEvent& FocusEvent, const FWeakWidgetPath& OldFocusPath, const TSharedPtr<SWidget>& OldFocusedWidget,
		const FWidgetPath& NewFocusPath, const TSharedPtr<SWidget>& NewFocusedWidget);

	FDelegateHandle FocusChangingHandle;
	TSharedPtr<FVornicFieldFocusInput> InputProcessor;
	TWeakPtr<SWidget> EditedField;
	bool bReleaseOnMouseUp = false;
};
