/*
 * Gives portal sub-controllers access to what their owning controller holds and one way to report
 * errors. Init stores the owner and then runs OnInit, so OnInit can already use it. The getters
 * forward to that owner and yield null while there is none, so callers must check the result.
 */
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

void UVornicNewPortalSubController::Init(UVornicNewPortalController* Controller)
{
	Owner = Controller;
	OnInit();
}

UVornicNewPortalDesktopRoot* UVornicNewPortalSubController::GetRoot() const
{
	return Owner ? Owner->RootWidget : nullptr;
}

UGameInstance* UVornicNewPortalSubController::GetGameInstance() const
{
	return Owner ? Owner->GetGameInstance() : nullptr;
}

UVornicLoginManager* UVornicNewPortalSubController::GetLoginManager() const
{
	return Owner ? Owner->GetLoginManager() : nullptr;
}

UVornicData* UVornicNewPortalSubController::GetVornicData() const
{
	return Owner ? Owner->GetVornicData() : nullptr;
}

FString UVornicNewPortalSubController::LocalizedMessage(const FString& Key)
{
	return UVornicNewPortalController::LocalizedMessage(Key);
}

void UVornicNewPortalSubController::ShowError(const FString& Message) const
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	// Does nothing without a root widget or with an empty message. Message goes through the same
	// lookup as the captions, so callers can pass a text key.
	if (!Root || Message.IsEmpty())
	{
		return;
	}
	Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(Message), LocalizedMessage(TEXT("OK")), EVornicNewPortalConfirmTone::Danger, nullptr,
		NAME_None);
}
