/*
 * Opens menus in two ways: through UMenuAnchor on the normal shell, and on the compact shell as a
 * popup shown by a root widget. In the compact case Open finds a root to show the content and
 * Close asks a root to remove it, while bRootPopupOpen holds the state. The root may report a
 * closing through NotifyRootPopupClosed, and the flag check there and in Close keeps listeners
 * from hearing of one closing twice.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"

namespace VornicNewPortalMenuAnchorWalk
{
	// The widget's parent panel, or else the user widget whose tree holds it.
	UWidget* NextUp(UWidget* Widget)
	{
		if (UWidget* Parent = Widget->GetParent())
		{
			return Parent;
		}
		// The root of a widget tree has no parent panel, so the search goes on through the outers:
		// the widget tree, then the user widget that owns it.
		for (UObject* Outer = Widget->GetOuter(); Outer; Outer = Outer->GetOuter())
		{
			if (UUserWidget* Owner = Cast<UUserWidget>(Outer))
			{
				return Owner;
			}
		}
		return nullptr;
	}
}

void UVornicNewPortalMenuAnchor::ToggleOpen(bool bFocusOnOpen)
{
	if (!FVornicNewPortalStyle::IsCompactShell())
	{
		UMenuAnchor::ToggleOpen(bFocusOnOpen);
		return;
	}
	if (bRootPopupOpen)
	{
		Close();
	}
	else
	{
		Open(bFocusOnOpen);
	}
}

void UVornicNewPortalMenuAnchor::Open(bool bFocusOnOpen)
{
	if (!FVornicNewPortalStyle::IsCompactShell())
	{
		UMenuAnchor::Open(bFocusOnOpen);
		return;
	}
	if (!OnGetMenuContentEvent.IsBound())
	{
		return;
	}
	// The popup needs a user widget; content of another type opens nothing.
	UUserWidget* Content = Cast<UUserWidget>(OnGetMenuContentEvent.Execute());
	if (!Content)
	{
		return;
	}
	for (UWidget* Current = VornicNewPortalMenuAnchorWalk::NextUp(this); Current; Current = VornicNewPortalMenuAnchorWalk::NextUp(Current))
	{
		if (UVornicSceneUIRootBase* SceneRoot = Cast<UVornicSceneUIRootBase>(Current))
		{
			if (SceneRoot->ShowAnchoredPopup(this, Content))
			{
				RootHost = SceneRoot;
				bRootPopupOpen = true;
				OnMenuOpenChanged.Broadcast(true);
				return;
			}
			// The nearest scene root decides. If it refuses, the walk stops and the active portal
			// root is tried instead.
			break;
		}
	}
	if (UVornicNewPortalDesktopRoot* PortalRoot = UVornicNewPortalDesktopRoot::GetActivePortalRoot())
	{
		bRootPopupOpen = true;
		PortalRoot->ShowAnchoredPopup(this, Content);
		OnMenuOpenChanged.Broadcast(true);
	}
}

void UVornicNewPortalMenuAnchor::Close()
{
	if (!FVornicNewPortalStyle::IsCompactShell())
	{
		UMenuAnchor::Close();
		return;
	}
	if (!bRootPopupOpen)
	{
		return;
	}
	if (UVornicSceneUIRootBase* SceneRoot = RootHost.Get())
	{
		// Reset before the call, so code running during it no longer finds this root as the host.
		RootHost.Reset();
		SceneRoot->CloseAnchoredPopup();
	}
	else if (UVornicNewPortalDesktopRoot* PortalRoot = UVornicNewPortalDesktopRoot::GetActivePortalRoot())
	{
		PortalRoot->CloseAnchoredPopup();
	}
	// The root tells the anchor through NotifyRootPopupClosed; without one (or when it did not)
	// the anchor closes itself.
	if (bRootPopupOpen)
	{
		bRootPopupOpen = false;
		OnMenuOpenChanged.Broadcast(false);
	}
}

bool UVornicNewPortalMenuAnchor::IsMenuOpen() const
{
	return FVornicNewPortalStyle::IsCompactShell() ? bRootPopupOpen : IsOpen();
}

void UVornicNewPortalMenuAnchor::NotifyRootPopupClosed()
{
	// Counts each notification, even one that finds the popup already marked as closed.
	++RootPopupClosedCount;
	if (bRootPopupOpen)
	{
		bRootPopupOpen = false;
		OnMenuOpenChanged.Broadcast(false);
	}
}
