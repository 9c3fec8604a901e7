/*
 * Turns the subsystem's three locale broadcasts into lines of text in one list, so that a whole
 * switch can be compared as a sequence. Listen binds the handlers, and the one for the start of a
 * switch can ask the same subsystem for another locale before that switch is over.
 */
#include "LocaleEventRecorder.h"

#include "VavuveRoVedeSubsystem.h"

void ULocaleEventRecorder::Listen(UVavuveRoVedeSubsystem* InSubsystem)
{
	Subsystem = InSubsystem;
	Subsystem->OnVavuveRoVedeLocaleChanging.AddDynamic(this, &ULocaleEventRecorder::OnChanging);
	Subsystem->OnVavuveRoVedeLocaleChanged.AddDynamic(this, &ULocaleEventRecorder::OnChanged);
	Subsystem->OnVavuveRoVedeLocaleChangeFailed.AddDynamic(this, &ULocaleEventRecorder::OnFailed);
}

void ULocaleEventRecorder::OnChanging(FName Locale, FName Implementation, FString /*ModelPath*/)
{
	Events.Add(FString::Printf(TEXT("changing %s %s"), *Locale.ToString(), *Implementation.ToString()));
	if (!SwitchToWhileChanging.IsNone())
	{
		const FName Next = SwitchToWhileChanging;
		// Cleared before the call, so that a broadcast from within SetLocale cannot ask again.
		SwitchToWhileChanging = NAME_None;
		Events.Add(Subsystem->SetLocale(Next, false, NAME_None) ? TEXT("deferred") : TEXT("refused"));
	}
}

void ULocaleEventRecorder::OnChanged(FName Locale, FName Implementation, FString /*ModelPath*/)
{
	Events.Add(FString::Printf(TEXT("changed %s %s"), *Locale.ToString(), *Implementation.ToString()));
}

void ULocaleEventRecorder::OnFailed(FName Locale, FName Implementation, FString Reason)
{
	Events.Add(FString::Printf(TEXT("failed %s %s %s"), *Locale.ToString(), *Implementation.ToString(), *Reason));
}
