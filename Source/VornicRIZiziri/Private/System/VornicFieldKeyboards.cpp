// The headset keyboard and the touch keyboard bar: never created on this platform.
#include "System/VornicIOSKeyboardBar.h"
#include "System/VornicViveFieldKeyboard.h"

// Returning false makes the engine skip this class when it creates subsystems, so looking it up
// yields null.
bool UVornicViveFieldKeyboard::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return false;
}

void UVornicViveFieldKeyboard::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
}

void UVornicViveFieldKeyboard::Deinitialize()
{
	Super::Deinitialize();
}

// Neither argument is kept, so OnTextCommitted is not called from here.
void UVornicViveFieldKeyboard::BeginExternalSession(FVornicKeyboardTextCommitted OnTextCommitted, const FString& InitialText)
{
	(void)OnTextCommitted;
	(void)InitialText;
}

void UVornicViveFieldKeyboard::EndExternalSession()
{
}

// As with the headset keyboard, no instance is created and a lookup yields null.
bool UVornicIOSKeyboardBar::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return false;
}

void UVornicIOSKeyboardBar::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
}

void UVornicIOSKeyboardBar::Deinitialize()
{
	Super::Deinitialize();
}
