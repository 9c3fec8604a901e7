#include "Managers/VornicUIManager.h"

#include "HAL/PlatformMisc.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/WeakObjectPtr.h"

void UVornicUIManager::ShowQuitMessage()
{
	// A second request while the question is on screen quits without asking again.
	if (QuitMessageGuid.IsValid() && FindMessageBox(QuitMessageGuid))
	{
		FPlatformMisc::RequestExit(false, TEXT("UVornicUIManager::ShowQuitMessage"));
		return;
	}
	QuitMessageGuid.Invalidate();
	FMessageCallbacks Callbacks;
	Callbacks.Confirm.Add([] { FPlatformMisc::RequestExit(false, TEXT("UVornicUIManager::ShowQuitMessage")); });
	TWeakObjectPtr<UVornicUIManager> WeakThis(this);
	Callbacks.Cancel.Add([WeakThis] {
		if (UVornicUIManager* Manager = WeakThis.Get())
		{
			Manager->QuitMessageGuid.Invalidate();
		}
	});
	QuitMessageGuid = ShowMessage(VornicNewPortalLoc(TEXT("Quit"), TEXT("Quit")),
		VornicNewPortalLoc(TEXT("ExitConfirm"), TEXT("Are you sure you want to exit?")), Callbacks, true, TEXT("Confirm"), TEXT("Cancel"));
}
