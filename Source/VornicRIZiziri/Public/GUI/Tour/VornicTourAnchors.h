// The process-wide registry of widgets that guided tours point at, by anchor name, and the anchor
// names themselves. Widgets are held weakly; a name may hold several widgets (the desktop and the
// compact shell both register "Portal.SignIn"), and a look-up picks the one on screen.
#pragma once

#include "CoreMinimal.h"
#include "UObject/NameTypes.h"

class UWidget;

class VORNICRIZIZIRI_API FVornicTourAnchors
{
public:
	// Appends the widget to the name's entry (dropping dead widgets and an earlier entry of the same
	// widget); a none name or a null widget is ignored.
	static void Register(const FName& AnchorName, UWidget* Widget);
	static void Register(const FString& AnchorName, UWidget* Widget) { Register(FName(*AnchorName), Widget); }
	static void Register(const TCHAR* AnchorName, UWidget* Widget) { Register(FName(AnchorName), Widget); }
	// The live widgets registered under the name, oldest first.
	static TArray<UWidget*> Find(const FString& AnchorName);
	// The most recently registered live widget under the name that lies inside Root (when given)
	// and is on screen; null when none.
	static UWidget* Find(const FName& AnchorName, const UWidget* Root);
	// Built, visible with every parent up to the top (the active page of any switcher on the way)
	// and laid out larger than 1 by 1.
	static bool IsOnScreen(const UWidget* Widget);
	// Whether Widget lies inside Root, following parents and the widgets that host user widgets.
	static bool IsInside(const UWidget* Widget, const UWidget* Root);
};

// The anchor names shared by the portal and scene tours, by group.
namespace VornicTourAnchor
{
	// The portal's first-run tour.
	inline const FName SignIn{TEXT("Portal.SignIn")};
	inline const FName Account{TEXT("Portal.Account")};
	inline const FName Tabs{TEXT("Portal.Tabs")};
	inline const FName AddModel{TEXT("Portal.AddModel")};
	inline const FName Search{TEXT("Portal.Search")};
	inline const FName Library{TEXT("Portal.Library")};
	inline const FName Launch{TEXT("Portal.Launch")};
	inline const FName People{TEXT("Portal.People")};
	inline const FName Notifications{TEXT("Portal.Notifications")};
	inline const FName Settings{TEXT("Portal.Settings")};
	inline const FName Help{TEXT("Portal.Help")};
	inline const FName Sort{TEXT("Portal.Sort")};
	inline const FName ViewMode{TEXT("Portal.ViewMode")};
	inline const FName LaunchLink{TEXT("Portal.LaunchLink")};

	// The portal's item tour.
	inline const FName ItemPanel{TEXT("Item.Panel")};
	inline const FName ItemFavorite{TEXT("Item.Favorite")};
	inline const FName ItemVersions{TEXT("Item.Versions")};
	inline const FName ItemStorage{TEXT("Item.Storage")};
	inline const FName ItemOffline{TEXT("Item.Offline")};
	inline const FName ItemSharedWith{TEXT("Item.SharedWith")};
	inline const FName ItemShare{TEXT("Item.Share")};
	inline const FName ItemEdit{TEXT("Item.Edit")};
	inline const FName ItemUpload{TEXT("Item.Upload")};
	inline const FName ItemSave{TEXT("Item.Save")};
	inline const FName ItemDelete{TEXT("Item.Delete")};
	inline const FName ItemLaunchPrimary{TEXT("Item.LaunchPrimary")};
	inline const FName ItemLaunchSecondary{TEXT("Item.LaunchSecondary")};
	inline const FName ItemCollab{TEXT("Item.Collab")};

	// The collaboration lobby's tour.
	inline const FName CollabModel{TEXT("Collab.Model")};
	inline const FName CollabPeople{TEXT("Collab.People")};
	inline const FName CollabInvite{TEXT("Collab.Invite")};
	inline const FName CollabCopyLink{TEXT("Collab.CopyLink")};
	inline const FName CollabTabs{TEXT("Collab.Tabs")};
	inline const FName CollabChat{TEXT("Collab.Chat")};
	inline const FName CollabAudio{TEXT("Collab.Audio")};
	inline const FName CollabMode{TEXT("Collab.Mode")};
	inline const FName CollabStart{TEXT("Collab.Start")};
	inline const FName CollabMinimize{TEXT("Collab.Minimize")};
	inline const FName CollabHelp{TEXT("Collab.Help")};

	// The desktop and mobile scene tours.
	inline const FName SceneTools{TEXT("Scene.Tools")};
	inline const FName SceneModes{TEXT("Scene.Modes")};
	inline const FName SceneActions{TEXT("Scene.Actions")};
	inline const FName SceneNavModes{TEXT("Scene.NavModes")};
	inline const FName SceneSpeed{TEXT("Scene.Speed")};
	inline const FName SceneMoveStick{TEXT("Scene.MoveStick")};
	inline const FName SceneLookStick{TEXT("Scene.LookStick")};
	inline const FName SceneJump{TEXT("Scene.Jump")};
	inline const FName SceneMenuButton{TEXT("Scene.MenuButton")};
	inline const FName SceneTouchAction{TEXT("Scene.TouchAction")};

	// The AR scene tour.
	inline const FName ARMove{TEXT("AR.Move")};
	inline const FName ARRotate{TEXT("AR.Rotate")};
	inline const FName ARScale{TEXT("AR.Scale")};
	inline const FName ARFlip{TEXT("AR.Flip")};
	inline const FName ARResetTransform{TEXT("AR.ResetTransform")};
	inline const FName ARDimensions{TEXT("AR.Dimensions")};
	inline const FName ARResetPlacement{TEXT("AR.ResetPlacement")};
	inline const FName ARRealScale{TEXT("AR.RealScale")};
	inline const FName ARSwitchView{TEXT("AR.SwitchView")};
	inline const FName ARCapture{TEXT("AR.Capture")};
	inline const FName ARHome{TEXT("AR.Home")};
	inline const FName ARHideUI{TEXT("AR.HideUI")};

	// Every tool panel's tour.
	inline const FName PanelHelp{TEXT("Panel.Help")};

	// The catalog panel's tour.
	inline const FName CatalogSearch{TEXT("Catalog.Search")};
	inline const FName CatalogGrid{TEXT("Catalog.Grid")};

	// The environment panel's tour.
	inline const FName EnvTabs{TEXT("Env.Tabs")};
	inline const FName EnvPage{TEXT("Env.Page")};

	// The material panel's tour.
	inline const FName MaterialTypes{TEXT("Material.Types")};
	inline const FName MaterialColor{TEXT("Material.Color")};
	inline const FName MaterialCaptured{TEXT("Material.Captured")};
	inline const FName MaterialPick{TEXT("Material.Pick")};

	// The search panel's tour.
	inline const FName SearchRow{TEXT("Search.Row")};
	inline const FName SearchTree{TEXT("Search.Tree")};
	inline const FName SearchFooter{TEXT("Search.Footer")};
	inline const FName SearchActions{TEXT("Search.Actions")};

	// The notes panel's tours.
	inline const FName NotesCreate{TEXT("Notes.Create")};
	inline const FName NotesChips{TEXT("Notes.Chips")};
	inline const FName NotesSnapshot{TEXT("Notes.Snapshot")};
	inline const FName NotesDraw{TEXT("Notes.Draw")};
	inline const FName NotesRecord{TEXT("Notes.Record")};
}
