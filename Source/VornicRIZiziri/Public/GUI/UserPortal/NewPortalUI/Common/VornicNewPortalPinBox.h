// The text box of one digit of a PIN entry row. It brings up the on-screen keyboard whenever it gains
// focus (the owner moves focus from box to box as digits are typed). A Backspace pressed while it is
// empty is reported to its owner (which steps back to the previous box) and consumed; every other
// key edits as usual.
#pragma once

#include "CoreMinimal.h"
#include "Components/EditableTextBox.h"
#include "Templates/Function.h"
#include "VornicNewPortalPinBox.generated.h"

struct FGeometry;
struct FKeyEvent;
class FReply;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalPinBox : public UEditableTextBox
{
	GENERATED_BODY()

public:
	UVornicNewPortalPinBox();

	// Set by the owner.
	TFunction<void()> OnBackspaceWhenEmpty;

	FReply HandleKeyDown(const FGeometry& Geometry, const FKeyEvent& KeyEvent);

protected:
	TSharedRef<SWidget> RebuildWidget() override;
};
