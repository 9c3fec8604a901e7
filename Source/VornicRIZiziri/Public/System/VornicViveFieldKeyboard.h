// UVornicViveFieldKeyboard: the headset keyboard for text fields of in-world browsers and panels.
// Not created on this platform; its operations do nothing here.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "VornicViveFieldKeyboard.generated.h"

class SWidget;

// Receives the text the user committed on the headset keyboard.
DECLARE_DELEGATE_OneParam(FVornicKeyboardTextCommitted, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicViveFieldKeyboard : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Shows the keyboard starting with InitialText; the committed text goes to OnTextCommitted.
	void BeginExternalSession(FVornicKeyboardTextCommitted OnTextCommitted, const FString& InitialText);
	void EndExternalSession();

private:
	FVornicKeyboardTextCommitted TextCommitted;
	FString StartText;
	FString CurrentText;
	TWeakPtr<SWidget> KeyboardWidget;
	TWeakPtr<SWidget> FieldWidget;
};
