// A small text entry around one engine text field (the layout's "TextBox_0": a one-line field, a
// multi-line field or a one-line box), styled with the interface palette. It raises its own events for
// focus, changes, Enter and the end of writing, whatever the field's type.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "Types/SlateEnums.h"
#include "VornicTextBoxWidget.generated.h"

class UWidget;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnFocusLostEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnFocusEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnWritingDoneEvent, const FText&, Text);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnTextChangedEvent, const FText&, NewText);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnTextCommittedEvent);

UCLASS()
class VORNICRIZIZIRI_API UVornicTextBoxWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// Finds the inner field and styles it.
	bool Initialize() override;
	// Tints the field and its border from the palette.
	void ApplyStyle();
	// Listens to the inner field's changes and commits (once).
	void NativeConstruct() override;
	void NativeDestruct() override;

	// Enter commits; a commit of any other kind raises nothing.
	UFUNCTION(BlueprintCallable)
	void TextCommited(const FText& Text, ETextCommit::Type CommitType);
	UFUNCTION(BlueprintCallable)
	void OnTextFieldContentChanged(const FText& Text);
	UFUNCTION(BlueprintCallable)
	void HandleOnFocus();
	// Focus lost, then writing done with the field's text; nothing without a world.
	UFUNCTION(BlueprintCallable)
	void HandleOnFocusLost();

	// The field's text (empty without a field), and setting it (nothing without a field).
	UFUNCTION(BlueprintCallable)
	FText GetText() const;
	UFUNCTION(BlueprintCallable)
	void SetText(FText Text);

	UPROPERTY()
	UWidget* TextBox = nullptr;
	// Read by the layouts that host the box (an address field closes on submit); not by the box.
	UPROPERTY()
	bool bCloseOnSubmit = false;

	UPROPERTY(BlueprintAssignable)
	FOnFocusLostEvent OnFocusLostEvent;
	UPROPERTY(BlueprintAssignable)
	FOnFocusEvent OnFocusEvent;
	UPROPERTY(BlueprintAssignable)
	FOnWritingDoneEvent OnWritingDoneEvent;
	UPROPERTY(BlueprintAssignable)
	FOnTextChangedEvent OnTextChangedEvent;
	UPROPERTY(BlueprintAssignable)
	FOnTextCommittedEvent OnTextCommittedEvent;
};
