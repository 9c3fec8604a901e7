// The library controller's item actions and sharing, driven through the portal root's channels
// against the web service's stand-in and a real library database: who loses access when a share
// changes and who is told, stopping a share, saving to a file, versions, offline use and imports.
#include "../People/PeopleFixture.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Dom/JsonObject.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalVersionDropdown.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicUIManager.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicFileDialog.h"
#include "VornicZipInside.h"

#include <cstdlib>

using VornicPeopleTests::FFriendEntry;

namespace
{
	// Records keep type and status as plain int32, so the enumerators are cast once here. The
	// status values are bits that are ORed together: saved plus cloud describes a model that is on
	// the device and in the cloud.
	constexpr int32 ActionsPackageType = int32(EVRModelTypes::e_Package);
	constexpr int32 ActionsCatalogType = int32(EVRModelTypes::e_Catalog);
	constexpr int32 ActionsSavedBit = int32(EModelStatus::eSAVED);
	constexpr int32 ActionsCloudBit = int32(EModelStatus::eCLOUD);

	// Ann and John are direct contacts; John and the user are also members of the team group.
	const std::vector<FFriendEntry> ActionsAddress = {
		{TEXT("u-ann"), TEXT("c-ann"), TEXT("Ann"), TEXT("ann@x.com")},
		{TEXT("u-bea"), TEXT("c-bea"), TEXT("Bea"), TEXT("bea@x.com")},
		{TEXT("u-john"), TEXT("c-john"), TEXT("John"), TEXT("john@x.com")},
		{TEXT("u-john"), TEXT("c-g1"), TEXT("John"), TEXT("john@x.com"), TEXT("g-team"), TEXT("Team")},
		{TEXT("u-me"), TEXT("c-g2"), TEXT("Me"), TEXT("me@example.com"), TEXT("g-team"), TEXT("Team")},
	};

	// Answers the dialog with fixed files and keeps what it was asked.
	class FActionsRecordedDialog : public IVornicFileDialogService
	{
	public:
		// Records the request before deciding the answer, so a cancelled dialog still counts in
		// Runs. An empty Files plays the user's cancel: false is returned and OutAnswer is left
		// untouched.
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			++Runs;
			bSave = Request.bSave;
			Filter = Request.Filter.GetPopUpItems();
			if (Files.Num() == 0)
			{
				return false;
			}
			OutAnswer.Files = Files;
			return true;
		}
		// Starts empty, so every dialog is cancelled until a test fills it; the paths are handed
		// back exactly as set.
		TArray<FString> Files;
		// Holds the labels of the latest request, replaced on each run.
		TArray<FString> Filter;
		bool bSave = false;
		int32 Runs = 0;
	};

	// Adds a library controller, a recorded file dialog and a scratch folder to the people
	// fixture. Tests either broadcast on Root, as a click in the portal would, or call Library
	// directly, then read the outcome from the requests Web received, the modals on Root and the
	// database.
	class PortalLibraryActions : public VornicPeopleTests::FPeopleTest
	{
	protected:
		void SetUp() override
		{
			// The base goes first because the lines below already use its Web, Portal, People and
			// Root.
			FPeopleTest::SetUp();
			// Earlier tests of this program may have pointed the service at their own stand-in.
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web.Origin().c_str()));
			Portal->PeopleController = People;
			Library = NewObject<UVornicNewPortalLibraryController>(Portal);
			Portal->LibraryController = Library;
			Library->Init(Portal);
			// From here on, a broadcast on Root reaches the controller, which is how the share and
			// selection tests drive it.
			Library->BindRoot(Root);
			Dialog = MakeShared<FActionsRecordedDialog>();
			// The service is set for the whole process, not for this fixture, so TearDown has to
			// take it out again.
			VornicFileDialog::SetService(Dialog);
			// A new GUID names the folder of each test, so files with the same name, such as
			// package.json, never meet between tests.
			Scratch = FPaths::Combine(FString(UTF8_TO_TCHAR(VornicPortalTests::PrivateRoot().c_str())), TEXT("library-actions"),
				FGuid::NewGuid().ToString(EGuidFormats::Digits));
			IFileManager::Get().MakeDirectory(*Scratch, true);
		}
		void TearDown() override
		{
			VornicFileDialog::SetService(nullptr);
			// The library database outlives a test, so rows left behind would show up in later
			// ones. Only guids noted by AddItem are removed here; whatever a test stores by other
			// means it has to remove itself.
			for (const FString& Guid : Rows)
			{
				FVornicDatabaseManager::Get()->DeleteVRPackage(Guid, EModelCategory::eNONE);
			}
			IFileManager::Get().DeleteDirectory(*Scratch, false, true);
			// The controller is shut down while the portal and root it is bound to still stand;
			// the base teardown follows last.
			Library->Shutdown();
			FPeopleTest::TearDown();
		}

		// Stores a row and returns the portal item converted from that same row, so the item and
		// the database agree at the start. The guid doubles as the title. With bHasVersion set,
		// the versions must be stored before this call, because the conversion looks them up.
		FVornicNewPortalItemData AddItem(const FString& Guid, int32 Type, int32 Status, EModelCategory Category = EModelCategory::eUSER,
			bool bHasVersion = false)
		{
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			Row->Guid = Guid;
			Row->Title = Guid;
			Row->ModelType = Type;
			Row->Status = Status;
			Row->Category = Category;
			Row->bShowMain = true;
			Row->bHasVersion = bHasVersion;
			FVornicDatabaseManager::Get()->AddVRItem(Row, false);
			Rows.Add(Guid);
			return Library->ConvertPackage(Row);
		}

		// The stand-in's shared-with answer for an item.
		void AnswerSharedWith(const std::string& ItemGuid, const std::string& Entries)
		{
			// Entries is pasted between the brackets as it is: it must be comma-separated JSON
			// objects, and an empty string gives an empty list. The answer stays in force until
			// the same path is given another one.
			Web.SetAnswer("GET", "/user/shared/v1/" + ItemGuid, 200, R"({"status":true,"has_permission":true,"contacts_shared_data":[)" + Entries + "]}");
		}
		// Game-thread work and the portal task queue (where shares run) until Done.
		bool PumpWithQueue(const std::function<bool()>& Done)
		{
			// The drain sits inside the condition, so work that a queue task posts back to the
			// game thread runs before Done is asked. Waiting for a share with PumpUntil instead
			// would leave out the task queue the share runs on.
			return World->PumpQueue([&Done] {
				FGameThreadQueue::Drain();
				return Done();
			}, 10.0);
		}

		// The address must belong to a contact already on screen, so Show has to come before this.
		FString KeyOf(const TCHAR* Email) const { return Row(Email)->Key; }
		// Takes the first group, which is enough because ActionsAddress has a single one; with no
		// groups shown the key is empty.
		FString GroupKey() const { return Root->Groups.Num() > 0 ? Root->Groups[0].Key : FString(); }
		// Counts the unshare calls received since the start of the test or the last ClearRequests.
		size_t Unshares() const { return To("PATCH", "/shared/delete").size(); }

		UVornicNewPortalLibraryController* Library = nullptr;
		TSharedPtr<FActionsRecordedDialog> Dialog;
		FString Scratch;
		// Guids to delete in TearDown, in the order they were added.
		TArray<FString> Rows;
	};

	// Recipients are named by contact guid and groups by group guid, not by user id. John appears
	// through his direct entry c-john; his membership entry c-g1 is covered by g-team.
	const std::string ActionsSharedAnnJohnTeam = R"({"contact_guids":"c-ann","contact_names":"Ann","contact_type":"contact"},)"
									   R"({"contact_guids":"c-john","contact_names":"John","contact_type":"contact"},)"
									   R"({"contact_guids":"g-team","contact_names":"Team","contact_type":"group"})";
}

TEST_F(PortalLibraryActions, TheShareModalWaitsForTheRecipientsAndPreselectsThemByKey)
{
	// The address book has to be shown first, since the recipients' guids are matched against its
	// rows.
	Show(ActionsAddress);
	// The service may name a recipient otherwise than the address book does: rows are found by GUID.
	AnswerSharedWith("item-s1", R"({"contact_guids":"c-ann","contact_names":"Ann B.","contact_type":"contact"},)"
								R"({"contact_guids":"c-john","contact_names":"John","contact_type":"contact"},)"
								R"({"contact_guids":"g-team","contact_names":"The team","contact_type":"group"})");
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-s1"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	Root->HandleItemAction(Item, EVornicNewPortalItemAction::Share);
	UVornicNewPortalDesktopShareModal* Modal = Root->ShareModal;
	ASSERT_TRUE(Modal->IsOpen());
	// Nothing can be confirmed before the current recipients are known.
	EXPECT_FALSE(Modal->CanConfirm());
	ASSERT_TRUE(PumpUntil([&] { return !Modal->bAwaitingPreselection; }));
	// The modal keeps its selected keys in lower case, so the row's key is lowered before the
	// lookup.
	EXPECT_TRUE(Modal->SelectedContacts.Contains(KeyOf(TEXT("ann@x.com")).ToLower()));
	EXPECT_TRUE(Modal->SelectedContacts.Contains(KeyOf(TEXT("john@x.com")).ToLower()));
	EXPECT_TRUE(Modal->SelectedGroups.Contains(GroupKey().ToLower()));
	// The cache keeps the recipients as the service listed them: two contacts and one group make
	// three.
	EXPECT_EQ(Library->SharedWithCache.FindRef(TEXT("item-s1")).Num(), 3);

	// A failed read releases the modal with nobody preselected, and forgets the list.
	Web.SetAnswer("GET", "/user/shared/v1/item-s1", 500, R"({"status":false})");
	Root->HandleItemAction(Item, EVornicNewPortalItemAction::Share);
	// The modal object is the same as before. The wait is meaningful because opening raises the
	// flag again; otherwise it would end at once with the earlier selection still in place.
	ASSERT_TRUE(PumpUntil([&] { return !Modal->bAwaitingPreselection; }));
	EXPECT_EQ(Modal->SelectedContacts.Num(), 0);
	EXPECT_FALSE(Library->SharedWithCache.Contains(TEXT("item-s1")));
}

TEST_F(PortalLibraryActions, UntickedRecipientsAreUnsharedAndOnlyPeopleWhoLostAccessAreTold)
{
	Show(ActionsAddress);
	AnswerSharedWith("item-s2", ActionsSharedAnnJohnTeam);
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-s2"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	// Fills the cached recipient list that a confirm is compared with. Without it the controller
	// would have no earlier recipients to find the unticked ones among.
	Library->FetchSharedWith(Item.Guid, false);
	ASSERT_TRUE(PumpUntil([&] { return Library->SharedWithCache.Contains(TEXT("item-s2")); }));

	// Only an addition: shared, nobody unshared.
	Root->OnShareRequested.Broadcast(Item, {KeyOf(TEXT("ann@x.com")), KeyOf(TEXT("john@x.com")), KeyOf(TEXT("bea@x.com"))}, {GroupKey()}, true, false);
	ASSERT_TRUE(PumpWithQueue([&] { return To("POST", "/shared/add").size() == 1; }));
	// Gives a mistaken unshare call time to arrive, so that the zero below means none was sent and
	// not that none had come yet.
	Settle();
	EXPECT_EQ(Unshares(), 0u);
	// The share carries the whole ticked list, the three earlier recipients as well as Bea, and
	// not just the addition.
	const std::string Body = To("POST", "/shared/add")[0].Body;
	for (const char* Guid : {"c-ann", "c-john", "c-bea", "g-team"})
	{
		EXPECT_NE(Body.find(Guid), std::string::npos) << Guid;
	}

	// Unticking John and the team: one unshare call each, and the share names Ann alone.
	Web.ClearRequests();
	Root->OnShareRequested.Broadcast(Item, {KeyOf(TEXT("ann@x.com"))}, {}, true, false);
	// Two calls and not three: the service's answer still lists Ann, John and the team, so Bea,
	// who was added a moment ago, is not among the recipients to remove.
	ASSERT_TRUE(PumpWithQueue([&] { return Unshares() == 2 && To("POST", "/shared/add").size() == 1; }));
	Settle();
	const std::string Remaining = To("POST", "/shared/add")[0].Body;
	EXPECT_NE(Remaining.find("c-ann"), std::string::npos);
	EXPECT_EQ(Remaining.find("c-john"), std::string::npos);
	EXPECT_EQ(Remaining.find("g-team"), std::string::npos);
	// The bodies are joined because the test does not depend on which of the two unshare calls
	// arrives first.
	std::string Bodies;
	for (const VornicTest::FWebServiceRequest& Request : To("PATCH", "/shared/delete"))
	{
		Bodies += Request.Body;
	}
	EXPECT_NE(Bodies.find("\"contact_guid\":\"c-john\""), std::string::npos);
	EXPECT_NE(Bodies.find("\"contact_guid\":\"g-team\""), std::string::npos);
	EXPECT_NE(Bodies.find("\"content_guid\":\"item-s2\""), std::string::npos);

	// Who is told: the members of a removed entry, except people still reached through a kept
	// entry and the user.
	const FSharedWithEntry Ann{TEXT("c-ann"), false};
	// The flag tells a group from a contact, and with it whether the guid stands for one person or
	// for several members.
	const FSharedWithEntry John{TEXT("c-john"), false};
	const FSharedWithEntry Team{TEXT("g-team"), true};
	// The team's members are u-john and u-me. Ann's kept entry reaches neither of them and the
	// user is left out, so John remains.
	EXPECT_EQ(Library->UnshareRecipients({Team}, {Ann}), TArray<FString>({TEXT("u-john")}));
	// John loses the team but is still reached through c-john, and the other member is the user,
	// so nobody is told.
	EXPECT_EQ(Library->UnshareRecipients({Team}, {John}), TArray<FString>());
	// The reverse case: John's own entry goes, yet the kept team still contains him.
	EXPECT_EQ(Library->UnshareRecipients({John}, {Team}), TArray<FString>());
	// With nothing kept, the result follows the order of the removed entries: Ann first, then John
	// through the team.
	EXPECT_EQ(Library->UnshareRecipients({Ann, Team}, {}), TArray<FString>({TEXT("u-ann"), TEXT("u-john")}));
	// Guids that match no contact and no group yield no people, and this is not an error.
	EXPECT_EQ(Library->UnshareRecipients({{TEXT("c-nobody"), false}, {TEXT("g-none"), true}}, {}), TArray<FString>());
}

TEST_F(PortalLibraryActions, AConfirmThatOnlyChangesTheSwitchesSharesAgainWithThePeopleAlreadySharedWith)
{
	Show(ActionsAddress);
	AnswerSharedWith("item-s4", ActionsSharedAnnJohnTeam);
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-s4"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	Library->FetchSharedWith(Item.Guid, false);
	ASSERT_TRUE(PumpUntil([&] { return Library->SharedWithCache.Contains(TEXT("item-s4")); }));

	// The same people, the permission taken away and offline use granted.
	Root->OnShareRequested.Broadcast(Item, {KeyOf(TEXT("ann@x.com")), KeyOf(TEXT("john@x.com"))}, {GroupKey()}, false, true);
	// The ticked people equal the cached ones, so there is nobody to add or remove. The call must
	// go out all the same, because the permission and offline switches travel only inside it.
	ASSERT_TRUE(PumpWithQueue([&] { return To("POST", "/shared/add").size() == 1; }));
	Settle();
	EXPECT_EQ(Unshares(), 0u);
	const std::string Body = To("POST", "/shared/add")[0].Body;
	for (const char* Guid : {"c-ann", "c-john", "g-team"})
	{
		EXPECT_NE(Body.find(Guid), std::string::npos) << Guid;
	}
	EXPECT_NE(Body.find("\"has_permission\":false"), std::string::npos);
	// Checked as well as the false value, so that no part of the body still grants the permission.
	EXPECT_EQ(Body.find("\"has_permission\":true"), std::string::npos);
	EXPECT_NE(Body.find("\"is_offline\":true"), std::string::npos);

	// Nobody ticked and nobody shared with before: nothing changed, nothing is sent.
	Web.ClearRequests();
	const FVornicNewPortalItemData Alone = AddItem(TEXT("item-s5"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	// No recipient list was ever read for this item, and a missing list counts as shared with
	// nobody. The switches alone, both on here, do not cause a call.
	Root->OnShareRequested.Broadcast(Alone, {}, {}, true, true);
	Settle();
	EXPECT_EQ(To("POST", "/shared/add").size(), 0u);
	EXPECT_EQ(Unshares(), 0u);
}

// The one confirm modal serves twice here: first as the question before the call, then as the
// notice of its failure.
TEST_F(PortalLibraryActions, StoppingAShareAsksFirstAndAFailureIsShownAndTheListReadAgain)
{
	Show(ActionsAddress);
	AnswerSharedWith("item-s3", ActionsSharedAnnJohnTeam);
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-s3"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	Root->OnUnshareRequested.Broadcast(Item.Guid, TEXT("g-team"), TEXT("Team"), true);
	UVornicNewPortalDesktopConfirmModal* Confirm = Root->ConfirmModal;
	ASSERT_TRUE(Confirm->IsOpen());
	// The question shows the display name, while the call that follows names the recipient by
	// guid.
	EXPECT_EQ(Confirm->GetMessageText(), TEXT("\"Team\" will no longer have access to this model."));
	EXPECT_EQ(Confirm->GetIcon(), FName(TEXT("trash-2")));
	EXPECT_EQ(Confirm->GetTone(), EVornicNewPortalConfirmTone::Danger);
	Settle();
	// Opening the question alone must not send anything; the call waits for the confirm button.
	EXPECT_EQ(Unshares(), 0u);

	// The failing answer has to be in place before the click, because the click is what sends the
	// request.
	Web.SetAnswer("PATCH", "/shared/delete", 500, R"({"status":false,"status_code":"E_FAIL"})");
	Confirm->GetConfirmButton()->OnClicked.Broadcast();
	// An open modal alone proves nothing, as the question uses the same one. Requiring the sent
	// call as well ties it to the failure.
	ASSERT_TRUE(PumpUntil([&] { return Unshares() == 1 && Confirm->IsOpen(); }));
	EXPECT_NE(To("PATCH", "/shared/delete")[0].Body.find("\"contact_guid\":\"g-team\""), std::string::npos);
	EXPECT_EQ(Confirm->GetTone(), EVornicNewPortalConfirmTone::Danger);
	// Nothing in this test has read the recipients before, so the one GET is the reading that
	// follows the failure.
	ASSERT_TRUE(PumpUntil([&] { return To("GET", "/user/shared/v1/").size() == 1; }));

	// The notice tells the item and sender, with empty texts when no user is known.
	const TSharedPtr<FJsonObject> Notice = UVornicNewPortalLibraryController::MakeUnshareNotice(TEXT("item-s3"), FString(), FString());
	EXPECT_EQ(Notice->GetStringField(TEXT("queue_type")), TEXT("unshare"));
	EXPECT_EQ(Notice->GetStringField(TEXT("content_guid")), TEXT("item-s3"));
	// The two sender fields must be present even when their texts are empty.
	EXPECT_TRUE(Notice->HasField(TEXT("sender_id")) && Notice->HasField(TEXT("sender_name")));
	// The closing Z marks the time as UTC in ISO 8601.
	EXPECT_TRUE(Notice->GetStringField(TEXT("timestamp")).EndsWith(TEXT("Z")));
}

TEST_F(PortalLibraryActions, SelectingReadsTheRecipientsOfOwnItemsOnly)
{
	SignIn();
	// Lets the requests that signing in causes finish first, so that the counts below belong to
	// the selections.
	Settle();
	const FVornicNewPortalItemData Mine = AddItem(TEXT("item-own"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	const FVornicNewPortalItemData Theirs = AddItem(TEXT("item-theirs"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit, EModelCategory::eSHARED);
	// The shared item goes first: the count has to stay at zero before the user's own item raises
	// it to one.
	Root->OnItemSelected.Broadcast(Theirs);
	Settle();
	EXPECT_EQ(To("GET", "/user/shared/v1/").size(), 0u);
	Root->OnItemSelected.Broadcast(Mine);
	ASSERT_TRUE(PumpUntil([&] { return To("GET", "/user/shared/v1/").size() == 1; }));
	EXPECT_NE(To("GET", "/user/shared/v1/")[0].Target.find("item-own"), std::string::npos);
}

TEST_F(PortalLibraryActions, SavingToAFileIsForOwnModelsAndCatalogsAreIgnored)
{
	SignIn();
	const FVornicNewPortalItemData Catalog = AddItem(TEXT("item-cat"), ActionsCatalogType, ActionsSavedBit);
	// A catalog is passed over in silence: neither a file dialog nor a notice.
	Library->HandleItemAction(Catalog, EVornicNewPortalItemAction::Save);
	EXPECT_EQ(Dialog->Runs, 0);
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());

	const FVornicNewPortalItemData Shared = AddItem(TEXT("item-shared"), ActionsPackageType, ActionsSavedBit, EModelCategory::eSHARED);
	Library->HandleItemAction(Shared, EVornicNewPortalItemAction::Save);
	EXPECT_EQ(Dialog->Runs, 0);
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Save to file"));
	EXPECT_EQ(Root->ConfirmModal->GetMessageText(), TEXT("Only your own models can be saved to a file."));
	// Closed by hand, because the last check of this test expects no open modal.
	Root->ConfirmModal->Close();

	// Own model: a save dialog offering packages only; cancelling does nothing more.
	const FVornicNewPortalItemData Own = AddItem(TEXT("item-mine"), ActionsPackageType, ActionsSavedBit);
	// Dialog->Files is still empty, so the dialog is asked once and answers as cancelled.
	Library->HandleItemAction(Own, EVornicNewPortalItemAction::Save);
	EXPECT_EQ(Dialog->Runs, 1);
	EXPECT_TRUE(Dialog->bSave);
	EXPECT_EQ(Dialog->Filter, TArray<FString>({TEXT("VR Packages")}));

	// Upload only for local-only items.
	Library->HandleItemAction(Own, EVornicNewPortalItemAction::Upload);
	const FVornicNewPortalItemData Synced = AddItem(TEXT("item-synced"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	// An item that is already in the cloud is passed over without a notice.
	Library->HandleItemAction(Synced, EVornicNewPortalItemAction::Upload);
	Settle();
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
}

TEST_F(PortalLibraryActions, DeletingAChosenVersionDeletesOnlyItAndOfflineUseIsStoredAndRefreshed)
{
	SignIn();
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-v"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit);
	TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
	Version->Guid = TEXT("ver-2");
	Version->ItemGuid = TEXT("item-v");
	Version->EditorName = TEXT("Editor");
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVersion(Version));
	// With a version picked, Delete is aimed at that version; without the pick it would be aimed
	// at the model.
	Library->SelectedVersions.Add(TEXT("item-v"), TEXT("ver-2"));
	Library->HandleItemAction(Item, EVornicNewPortalItemAction::Delete);
	// The pick is gone as soon as the call returns, before the server has answered, so nothing can
	// go on pointing at the deleted version.
	EXPECT_FALSE(Library->SelectedVersions.Contains(TEXT("item-v")));
	ASSERT_TRUE(PumpUntil([&] { return To("DELETE", "/version/delete/").size() == 1; }));
	EXPECT_NE(To("DELETE", "/version/delete/")[0].Target.find("ver-2"), std::string::npos);
	TSharedPtr<FVRPackageMetaData> Kept;
	// The model's own row survives. The lookup passes eNONE and still finds the row, which was
	// stored as eUSER.
	EXPECT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(TEXT("item-v"), Kept, EModelCategory::eNONE, FString()));

	// Offline use: stored both ways, the library rebuilt each time.
	auto IsOffline = [] {
		TSharedPtr<FVRPackageMetaData> Row;
		// Reads the row afresh on every call, so it sees what was stored and not what the item in
		// hand says.
		return FVornicDatabaseManager::Get()->GetVRPackage(TEXT("item-v"), Row, EModelCategory::eNONE, FString()) && Row->bIsOffline;
	};
	const int32 Before = Library->GetRebuildCount();
	Library->HandleItemAction(Item, EVornicNewPortalItemAction::ToggleOffline);
	EXPECT_TRUE(IsOffline());
	// Item is a constant copy made before the first toggle. The second call can turn offline use
	// off only because the controller goes by the stored state.
	Library->HandleItemAction(Item, EVornicNewPortalItemAction::ToggleOffline);
	EXPECT_FALSE(IsOffline());
	// One rebuild per toggle, made within the call, since no frames are pumped in between.
	EXPECT_EQ(Library->GetRebuildCount(), Before + 2);
}

TEST_F(PortalLibraryActions, DroppedFilesImportTheFirstPackageAndNothingElseIsSupported)
{
	SignIn();
	const FString Text = Scratch / TEXT("notes.txt");
	FFileHelper::SaveStringToFile(TEXT("not a package"), *Text);

	Library->ImportDroppedFiles({Text});
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
	// Closed so that the next import can show that it raises no notice of its own.
	Root->ConfirmModal->Close();

	const FString Json = Scratch / TEXT("package.json");
	// The smallest package description the import needs here: a guid, a title and one resource.
	// The guid is what the later check for a duplicate goes by.
	FFileHelper::SaveStringToFile(TEXT("{\"Package\":{\"GUID\":\"dropped-1\",\"Title\":\"Pump house\",\"Publisher\":\"P\",\"Tags\":[\"a\"]},")
								  TEXT("\"Resources\":[{\"GUID\":\"dropped-1\",\"Link\":\"scene.vrsim\",\"Type\":\"vrsim\",\"Version\":\"1\"}]}"),
		*Json);
	TArray<FVornicZipSource> Sources;
	FVornicZipSource Source;
	// The name inside the archive is set apart from the file on disk: package.json is stored as
	// dropped-1.json, after the package's guid.
	Source.EntryName = TEXT("dropped-1.json");
	Source.FilePath = Json;
	Sources.Add(Source);
	const FString Package = Scratch / TEXT("dropped.vrpackage");
	ASSERT_TRUE(FVornicZipInside::CreateZip(Sources, Package));

	// The unsupported file comes first and is skipped without a notice, because a package follows
	// it. The first case had no package at all, hence its notice.
	Library->ImportDroppedFiles({Text, Package});
	EXPECT_FALSE(Root->ConfirmModal->IsOpen());
	ASSERT_TRUE(Root->EditModal->IsOpen());
	EXPECT_EQ(Root->EditModal->Item.Name, TEXT("Pump house"));
	// The guid stays empty because the package is not in the library yet; the edit modal shows
	// what is about to be imported.
	EXPECT_TRUE(Root->EditModal->Item.Guid.IsEmpty());
	// The path is kept so that the file can be imported once the edit is saved.
	EXPECT_EQ(Library->PendingImportPath, Package);
	Root->EditModal->Close();

	// Already in the library: a notice, and the pending import stays as it was.
	AddItem(TEXT("dropped-1"), ActionsPackageType, ActionsSavedBit);
	// A marker value: if the refused import touched the pending path, it would be replaced or
	// cleared.
	Library->PendingImportPath = TEXT("earlier");
	Library->ImportPackageFile(Package);
	ASSERT_TRUE(Root->ConfirmModal->IsOpen());
	EXPECT_EQ(Root->ConfirmModal->GetIcon(), FName(TEXT("triangle-alert")));
	EXPECT_EQ(Library->PendingImportPath, TEXT("earlier"));
	// Holds because the modal was closed above, so an open one could come only from this import.
	EXPECT_FALSE(Root->EditModal->IsOpen());
}

TEST_F(PortalLibraryActions, ChosenPackagesAndPicturesAreUsedByTheirFullPathsFromAnyWorkingFolder)
{
	// The dialog answers relative to the program's folder; the import and the picture pickers must
	// not read those from the working folder.
	SignIn();
	const FString Json = Scratch / TEXT("package.json");
	FFileHelper::SaveStringToFile(TEXT("{\"Package\":{\"GUID\":\"picked-1\",\"Title\":\"Boiler\",\"Publisher\":\"P\",\"Tags\":[\"a\"]},")
								  TEXT("\"Resources\":[{\"GUID\":\"picked-1\",\"Link\":\"scene.vrsim\",\"Type\":\"vrsim\",\"Version\":\"1\"}]}"),
		*Json);
	FVornicZipSource Source;
	Source.EntryName = TEXT("picked-1.json");
	Source.FilePath = Json;
	// Made absolute so that it can be compared directly with the path the controller keeps.
	const FString Package = FPaths::ConvertRelativePathToFull(Scratch / TEXT("picked.vrpackage"));
	ASSERT_TRUE(FVornicZipInside::CreateZip({Source}, Package));
	Dialog->Files = {Package};
	Library->HandleAddModelRequested();
	EXPECT_EQ(Dialog->Runs, 1);
	EXPECT_FALSE(Root->ConfirmModal->IsOpen()) << "the chosen package could not be read";
	ASSERT_TRUE(Root->EditModal->IsOpen());
	EXPECT_EQ(Root->EditModal->Item.Name, TEXT("Boiler"));
	// The path must still be the full one, since the import reads the file later, when the working
	// folder may be another.
	EXPECT_EQ(Library->PendingImportPath, Package);
	Root->EditModal->Close();

	const FString Picture = FPaths::ConvertRelativePathToFull(Scratch / TEXT("cover.png"));
	// No such file is ever written: the picker hands the path on without opening it.
	Dialog->Files = {Picture};
	TArray<FString> Picked;
	Portal->PickImageFile([&Picked](const FString& Path) { Picked.Add(Path); });
	// The callback has run by the time PickImageFile returns, and exactly once.
	EXPECT_EQ(Picked, TArray<FString>({Picture}));
	// An empty choice stays empty; made absolute, it would turn into a folder.
	EXPECT_EQ(UVornicUtils::FullPathOfChosenFile(FString()), FString());
}

TEST_F(PortalLibraryActions, EditingACatalogNeverOffersItselfOrACatalogInsideIt)
{
	SignIn();
	const FVornicNewPortalItemData Outer = AddItem(TEXT("cat-outer"), ActionsCatalogType, ActionsSavedBit);
	AddItem(TEXT("cat-inner"), ActionsCatalogType, ActionsSavedBit);
	AddItem(TEXT("cat-other"), ActionsCatalogType, ActionsSavedBit);
	// Puts cat-inner inside cat-outer. If cat-outer could then be placed into cat-inner, the two
	// would contain each other.
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddItemCatalogs(TEXT("cat-inner"), {TEXT("cat-outer")}));
	Library->HandleItemAction(Outer, EVornicNewPortalItemAction::Edit);
	ASSERT_TRUE(Root->EditModal->IsOpen());
	TArray<FString> Excluded = Root->EditModal->ExcludedCatalogGuids;
	// Sorted because the order of the excluded guids is not part of what is checked.
	Excluded.Sort();
	// The edited catalog and the one inside it are left out; cat-other is unrelated and so stays
	// on offer.
	EXPECT_EQ(Excluded, TArray<FString>({TEXT("cat-inner"), TEXT("cat-outer")}));
}

TEST_F(PortalLibraryActions, TheInspectorsVersionIsTheOneLaunchedAndItsOfflineCardStoresOfflineUse)
{
	SignIn();
	TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
	Version->Guid = TEXT("ver-7");
	Version->ItemGuid = TEXT("item-pick");
	Version->EditorName = TEXT("Editor");
	// Stored before AddItem, because the item's version list is read from the database during the
	// conversion.
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVersion(Version));
	const FVornicNewPortalItemData Item = AddItem(TEXT("item-pick"), ActionsPackageType, ActionsSavedBit | ActionsCloudBit, EModelCategory::eUSER, true);
	// The original and the one stored version. The picks below rely on this order, with index 0 as
	// the original.
	ASSERT_EQ(Item.VersionNames.Num(), 2);
	// Places the item on the tab directly, without a rebuild, so that it can be selected by guid.
	Root->SetTabItems(EVornicNewPortalTab::MyModels, {Item});
	Root->SetInspectorCollapsed(false);
	ASSERT_TRUE(Root->SelectItemByGuid(TEXT("item-pick")));
	UVornicNewPortalVersionDropdown* Versions = Root->Inspector->VersionDropdown;
	ASSERT_NE(Versions, nullptr);
	ASSERT_EQ(Versions->GetVisibility(), ESlateVisibility::Visible);
	// A row of the dropdown picks the editor's version: the launch asks for it; the original again
	// for none.
	Versions->PickIndex(1);
	EXPECT_EQ(Library->SelectedVersionGuid(TEXT("item-pick")), TEXT("ver-7"));
	// Choosing the original clears the pick, so an empty guid stands for it and not the model's
	// own guid.
	Versions->PickIndex(0);
	EXPECT_EQ(Library->SelectedVersionGuid(TEXT("item-pick")), TEXT(""));

	// A model of the user's on this device only, signed in: the compact panel offers offline use,
	// and its switch stores it.
	const FVornicNewPortalItemData Local = AddItem(TEXT("item-local"), ActionsPackageType, ActionsSavedBit);
	ASSERT_EQ(Local.SyncState, EVornicNewPortalSyncState::LocalOnly);
	UVornicNewPortalDesktopInspector* Compact =
		CreateWidget<UVornicNewPortalDesktopInspector>(World->Get().GetWorld(), UVornicNewPortalDesktopInspector::StaticClass());
	// Set before the layout is built, so that the build already sees it.
	Compact->bCompact = true;
	Compact->EnsureLayoutBuilt();
	// This panel does not belong to Root, so its action channel is tied to the controller by hand.
	// Without this the toggle would reach nobody.
	Compact->OnItemAction.AddUObject(Library, &UVornicNewPortalLibraryController::HandleItemAction);
	Compact->Item = Local;
	Compact->bHasItem = true;
	Compact->ApplyItem();
	ASSERT_NE(Compact->OfflineCard, nullptr);
	EXPECT_EQ(Compact->OfflineCard->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(Compact->MetaChipText->GetText().ToString(), TEXT("Local"));
	// The flip travels through OnItemAction into HandleItemAction, and the row read next shows
	// that it reached the database.
	Compact->OfflineToggle->Flip();
	TSharedPtr<FVRPackageMetaData> Row;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->GetVRPackage(TEXT("item-local"), Row, EModelCategory::eNONE, FString()));
	EXPECT_TRUE(Row->bIsOffline);
	// TearDown deletes the rows listed by AddItem, and versions are not among them.
	FVornicDatabaseManager::Get()->DeleteVersion(TEXT("ver-7"));
}

TEST_F(PortalLibraryActions, AddModelOnADesktopWithoutAFileDialogSaysSoOnScreen)
{
	// No dialog service and no display: no dialog can open.
	VornicFileDialog::SetService(nullptr);
	const FString Display = FPlatformMisc::GetEnvironmentVariable(TEXT("DISPLAY"));
	const FString Wayland = FPlatformMisc::GetEnvironmentVariable(TEXT("WAYLAND_DISPLAY"));
	// The environment belongs to the whole process, so both values are read beforehand and put
	// back straight after the one call that needs them gone.
	unsetenv("DISPLAY");
	unsetenv("WAYLAND_DISPLAY");
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	const int32 Before = UI->NumMessageBoxes();
	Library->HandleAddModelRequested();
	// An empty value means the variable held nothing before, so it stays unset instead of being
	// set to an empty text. Restoring comes before the next ASSERT, because a failed ASSERT leaves
	// the test at once.
	if (!Display.IsEmpty())
	{
		setenv("DISPLAY", TCHAR_TO_UTF8(*Display), 1);
	}
	if (!Wayland.IsEmpty())
	{
		setenv("WAYLAND_DISPLAY", TCHAR_TO_UTF8(*Wayland), 1);
	}
	// Exactly one box more than before, so boxes left from elsewhere do not matter.
	ASSERT_EQ(UI->NumMessageBoxes(), Before + 1);
	UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetMessageText(), UVornicNewPortalController::LocalizedMessage(VornicFileDialog::NoFileDialogKey));
	// The text must differ from its key: a key without a translation might be shown as it is and
	// would satisfy the check above.
	EXPECT_NE(Box->GetMessageText(), VornicFileDialog::NoFileDialogKey);
	// The box belongs to the UI manager and not to this fixture, so it is dismissed here.
	UI->DismissMessage(UI->GetMessageBoxGuids().Last());
}
