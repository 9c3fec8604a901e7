/*
 * Lets a button's OnClicked, a dynamic delegate that binds only to reflected UObject functions,
 * run a C++ function object.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"

#include "Components/Button.h"
#include "UObject/UObjectGlobals.h"

UVornicNewPortalClickProxy* UVornicNewPortalClickProxy::Bind(UObject* Owner, UButton* Button, TFunction<void()> InAction)
{
	if (!Owner || !Button)
	{
		return nullptr;
	}
	// Neither the outer nor the delegate keeps the proxy from garbage collection; a reference to
	// it must be held.
	UVornicNewPortalClickProxy* Proxy = NewObject<UVornicNewPortalClickProxy>(Owner);
	Proxy->Action = MoveTemp(InAction);
	Button->OnClicked.AddDynamic(Proxy, &UVornicNewPortalClickProxy::HandleClicked);
	return Proxy;
}

void UVornicNewPortalClickProxy::HandleClicked()
{
	if (Action)
	{
		// A copy: the action may rebuild the row that owns this proxy.
		TFunction<void()> Run = Action;
		Run();
	}
}
