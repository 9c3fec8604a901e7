// Every command of the layer against the stand-in service: what goes over the wire, what a
// success answer delivers, and the common failures.
#include "RestTestUtil.h"
#include "RefusingPort.h"

#include "Managers/VornicDatabaseManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/DateTime.h"
#include "Rest/UserInfo.h"
#include "../../Private/Rest/VornicRestInternal.h"

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace RestTest;

namespace
{
	using C = ERestCommand;
	FVornicRestManager& M() { return FVornicRestManager::Get(); }

	// What the delegates of one command saw.
	struct FCapture
	{
		// Counters rather than flags, so that a command which answers twice shows up as 2 and
		// fails the tests that expect exactly one delivery.
		int32 Successes = 0;
		int32 Failures = 0;
		// Starts true and is and-ed on each delivery, so one callback off the game thread turns it
		// false for good. It also stays true when nothing arrived, which is why the tests read it
		// together with the counters.
		bool bAllOnGameThread = true;
		// Holds the text of the latest success only. It is empty both before a success and after a
		// success that carries no data, so Successes decides which of the two happened.
		std::string Output;
		std::string Failure;

		void Ok(const std::string& Text)
		{
			++Successes;
			bAllOnGameThread &= IsInGameThread();
			Output = Text;
		}
		void Fail(const std::string& Text)
		{
			++Failures;
			bAllOnGameThread &= IsInGameThread();
			Failure = Text;
		}
		// The returned lambda keeps a pointer to this capture. The capture must therefore stay at
		// its address, and outlive the command, for as long as the failure delegate can still
		// fire.
		auto FailFn()
		{
			return [this](const FString& Code) { Fail(ToStd(Code)); };
		}
	};

	// These overloads turn result values into comparable text and must stand above Join and List:
	// for bool and int32 the template looks names up where it is defined, not where it is used.
	// Pass an FString, not a raw TCHAR pointer. A pointer converts to bool before it converts to a
	// class, so it would print as 1.
	std::string T(const FString& S) { return ToStd(S); }
	std::string T(bool B) { return B ? "1" : "0"; }
	std::string T(int32 I) { return std::to_string(I); }
	// Prints whole seconds, so milliseconds vanish from comparisons. A zero FDateTime prints as
	// "0001-01-01 00:00:00", which is how the expected texts below spell a time that was missing
	// or did not read.
	std::string T(const FDateTime& D) { return ToStd(D.ToString(TEXT("%Y-%m-%d %H:%M:%S"))); }

	template <typename First, typename... Rest>
	std::string Join(const First& Head, const Rest&... Tail)
	{
		// The head is written without a bar. The comma fold then appends the tail strictly from
		// left to right, one "|" before each value.
		std::string Out = T(Head);
		((Out += "|" + T(Tail)), ...);
		return Out;
	}

	// Renders an array through ToText with commas between the elements; an empty array gives an
	// empty text. ToText has to return std::string, because its result is added to a plain
	// character literal.
	template <typename Element, typename Fn>
	std::string List(const TArray<Element>& Items, Fn ToText)
	{
		std::string Out;
		for (int32 I = 0; I < Items.Num(); ++I)
		{
			Out += (I ? "," : "") + ToText(Items[I]);
		}
		return Out;
	}

	// The parameter M hides the manager shortcut M() inside this function. The enum category is
	// written as its number, so renumbering EModelCategory changes the expected texts. A record
	// with guid g-1, type 2, category 1 and the main flag set starts "g-1/t2/c1/m1".
	std::string MetaText(const FVRPackageMetaData& M)
	{
		return T(M.Guid) + "/t" + T(M.ModelType) + "/c" + std::to_string(int(M.Category)) + "/m" + T(M.bShowMain) + "/i:" + T(M.ImageID) + "/d:" + T(M.Date);
	}

	// Extends MetaText with the thumbnail flag and size, the 360 flag and the sharer's name. Both
	// the item and its MetaData are dereferenced unchecked, so a command that delivers an item
	// without metadata crashes here instead of failing an expectation.
	std::string ItemText(const TSharedPtr<FModelsRetrievedItem>& I)
	{
		return MetaText(*I->MetaData) + "/u" + T(I->bUpdateThumbnail) + ":" + T(I->ThumbnailSize) + "/360:" + T(I->bHas360) + "/sf:" + T(I->MetaData->SharedFromName);
	}

	std::string Items(const TArray<TSharedPtr<FModelsRetrievedItem>>& L) { return List(L, ItemText); }
	// Short form for catalog answers: just the guid and the main flag, such as "k1:m0".
	std::string CatalogItems(const TArray<TSharedPtr<FModelsRetrievedItem>>& L)
	{
		return List(L, [](const TSharedPtr<FModelsRetrievedItem>& I) { return T(I->MetaData->Guid) + ":m" + T(I->MetaData->bShowMain); });
	}
	std::string Strings(const TArray<FString>& L) { return List(L, [](const FString& S) { return T(S); }); }
	// A null avatar becomes "-", so an absent hand or head avatar differs from one with an empty
	// guid, which would read ":0" or ":1".
	std::string Avatar(const TSharedPtr<FAvatarData>& A) { return A ? T(A->Guid) + ":" + T(A->bIsPublic) : std::string("-"); }
	std::string Colors(const FBrandingColors& B)
	{
		// The trailing sign carries the presence flag. A colour that was sent but did not read is
		// "0,0,0,0+", while one that was not sent is "0,0,0,0-"; the four channels alone could not
		// tell them apart.
		auto One = [](const FColor& C, bool bHas) { return std::to_string(C.R) + "," + std::to_string(C.G) + "," + std::to_string(C.B) + "," + std::to_string(C.A) + (bHas ? "+" : "-"); };
		return One(B.BackgroundColor, B.bHasBackgroundColor) + ";" + One(B.PanelsColor, B.bHasPanelsColor) + ";" + One(B.InactiveColor, B.bHasInactiveColor) + ";"
			+ One(B.ModelsColor, B.bHasModelsColor);
	}
	std::string Courses(const TArray<TSharedPtr<FCourseData>>& L)
	{
		// Nests the lessons of a course in braces: course co1 with one lesson reads
		// "co1:t9:c1{le1:t6:m0:ra2:il1}". The lesson part gives type, main flag, remaining
		// attempts and image id. A course without lessons ends in "{}".
		return List(L, [](const TSharedPtr<FCourseData>& Course) {
			return T(Course->Item->MetaData->Guid) + ":t" + T(Course->Item->MetaData->ModelType) + ":c" + std::to_string(int(Course->Item->MetaData->Category)) + "{"
				+ List(Course->Lessons, [](const TSharedPtr<FLessonData>& L) {
					  return T(L->Item->MetaData->Guid) + ":t" + T(L->Item->MetaData->ModelType) + ":m" + T(L->Item->MetaData->bShowMain) + ":ra" + T(L->RemainingAttempts)
						  + ":i" + T(L->Item->MetaData->ImageID);
				  })
				+ "}";
		});
	}

	// Creates a command whose failure goes into K. No success handler is bound here; the more
	// specific helpers or the caller must do so before the command is sent, or a success would
	// leave no trace in the capture. K is held by address and has to outlive the command.
	template <typename CommandType>
	TSharedPtr<CommandType> Make(FCapture& K)
	{
		TSharedPtr<CommandType> Command = MakeShared<CommandType>();
		Command->OnFailure.BindLambda(K.FailFn());
		return Command;
	}

	// For commands whose success carries no data. The delivery is recorded with an empty text, so
	// only the success counter shows that it happened.
	template <typename CommandType>
	TSharedPtr<CommandType> MakeVoid(FCapture& K)
	{
		TSharedPtr<CommandType> Command = Make<CommandType>(K);
		Command->OnSuccess.BindLambda([&K] { K.Ok(""); });
		return Command;
	}

	template <typename CommandType>
	TSharedPtr<CommandType> MakeString(FCapture& K)
	{
		TSharedPtr<CommandType> Command = Make<CommandType>(K);
		Command->OnSuccess.BindLambda([&K](const FString& S) { K.Ok(T(S)); });
		return Command;
	}

	// The sign-in commands share a success signature of four strings. They are joined in callback
	// order, for example "u-1|tok-1|ju|jp", so two swapped arguments fail the comparison.
	template <typename CommandType>
	TSharedPtr<CommandType> MakeLogin(FCapture& K)
	{
		TSharedPtr<CommandType> Command = Make<CommandType>(K);
		Command->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2, const FString& D) { K.Ok(Join(A, B, C2, D)); });
		return Command;
	}

	// bCatalog switches from the full item text to the short catalog text. It is captured by value
	// because the delegate runs after this function has returned.
	template <typename CommandType>
	TSharedPtr<CommandType> MakeItems(FCapture& K, bool bCatalog = false)
	{
		TSharedPtr<CommandType> Command = Make<CommandType>(K);
		Command->OnSuccess.BindLambda([&K, bCatalog](const TArray<TSharedPtr<FModelsRetrievedItem>>& L) { K.Ok(bCatalog ? CatalogItems(L) : Items(L)); });
		return Command;
	}

	// Fills the two fields that creating and joining lobbies have in common. The resource is
	// expected in the JSON body, but the network version travels in the "Network-Version" header,
	// with the same 170000 that the table lists. The success handler reads the lobby object
	// without a null check.
	template <typename CommandType>
	TSharedPtr<CommandType> MakeLobby(FCapture& K)
	{
		TSharedPtr<CommandType> Command = Make<CommandType>(K);
		Command->network_version = 170000;
		Command->resource = TEXT("res");
		Command->OnSuccess.BindLambda([&K](TSharedPtr<FJsonObject> Lobby, FDateTime Stamp) { K.Ok(T(Lobby->GetStringField(TEXT("guid"))) + "|" + T(Stamp)); });
		return Command;
	}

	// The learning commands have a failure delegate with three arguments, so Make with its
	// one-argument handler does not fit. A failure reads code|attempts exceeded|error kind: "|0|1"
	// is an empty code, not exceeded, kind 1. As with Make, the caller still has to bind
	// OnSuccess.
	template <typename CommandType>
	TSharedPtr<CommandType> MakeLMS(FCapture& K)
	{
		TSharedPtr<CommandType> Command = MakeShared<CommandType>();
		Command->OnFailure.BindLambda([&K](const FString& Code, bool bExceeded, EVornicLMSError Kind) { K.Fail(T(Code) + "|" + T(bExceeded) + "|" + std::to_string(int(Kind))); });
		return Command;
	}

	// Builds a record with just the three fields that decide how a command treats it; the
	// remaining fields keep their defaults, and a case sets those it needs.
	TSharedPtr<FVRPackageMetaData> Meta(const TCHAR* Guid, int32 Type, EModelCategory Category)
	{
		TSharedPtr<FVRPackageMetaData> Result = MakeShared<FVRPackageMetaData>();
		Result->Guid = Guid;
		Result->ModelType = Type;
		Result->Category = Category;
		return Result;
	}

	// The cases are written as positional braces, so the order of these fields is part of the
	// table: inserting or moving one shifts the values of all rows. Fields after Expected have
	// defaults and may be left off the end, but not skipped in the middle.
	struct FCommandCase
	{
		ERestCommand Id;
		// Compared with the whole request target, so it includes the query string and shows
		// percent-encoding as it is sent.
		std::string Target;
		// Condensed JSON body as sent; "-" for a request without content.
		std::string Body;
		// Creates the command, binds it to the given capture and hands it to the manager, without
		// waiting. Waiting is the job of RestCommands::Run.
		std::function<void(FCapture&)> Send;
		std::string Expected;
		// Failure texts for: connection refused, HTTP 500, a 200 that is not JSON, "status" false.
		std::string Refused = "", Http500 = "", NotJson = "", Refusal = "E_TEST";
		// An empty list is a statement too: the success test then requires that the
		// "Network-Version" header is absent.
		std::vector<std::pair<std::string, std::string>> Headers = {};
	};

	// A fragment without braces, to be spliced after a command's own fields. Bodies are compared
	// as text, so the order of the keys counts. ExpectedBody replaces @ID@ with the device id of
	// the machine that runs the test.
	const char* const ClientDesktop = R"("application_name":"Vornic VR Viewer","source":"RIZiziri","version":14,"device_type":"desktop","device_id":"@ID@")";

	// Builds the table anew on each call, one row or more per command. Both the expected outputs
	// and the send functions are reused: the fault tests run the same rows against other answers,
	// so a handler written here must also cope with empty results.
	std::vector<FCommandCase> Cases()
	{
		const std::string Client = ClientDesktop;
		std::vector<FCommandCase> L;
		// The three extra texts replace the defaults for a refused connection, HTTP 500 and an
		// answer that is not JSON: signing in reports a readable text there, where most commands
		// report an empty one. A refusal still passes the service's own code, the default E_TEST.
		L.push_back({C::LoginUser, "/user/v4/login", R"({"email":"a@x","password":"pw",)" + Client + "}", [](FCapture& K) {
			auto Cmd = MakeLogin<FUserLoginCommand>(K); Cmd->email = TEXT("a@x"); Cmd->password = TEXT("pw"); M().LoginUser(Cmd); },
			"u-1|tok-1|ju|jp", "Connection Error", "Something Went Wrong!", "E_000001"});
		L.push_back({C::KeyLoginUser, "/user/key/login", R"({"key":"K-1",)" + Client + "}", [](FCapture& K) {
			auto Cmd = MakeLogin<FUserKeyLoginCommand>(K); Cmd->key = TEXT("K-1"); M().KeyLoginUser(Cmd); },
			"u-2|tok-2|ju|jp", "Connection Error", "Something Went Wrong!", "E_000001"});
		L.push_back({C::GuestLogin, "/lobby/web/guest/login", R"({"email":"g@x","name":"Gus","invitation_link":"https://inv/1","application_name":"Vornic VR Viewer","source":"RIZiziri","version":14})", [](FCapture& K) {
			auto Cmd = MakeLogin<FGuestLoginCommand>(K); Cmd->name = TEXT("Gus"); Cmd->email = TEXT("g@x"); Cmd->invitation_link = TEXT("https://inv/1"); M().GuestLogin(Cmd); },
			"u-3|tok-3|ju|jp"});
		// The case sets just guid and device id, yet the body also has an empty pairing identifier
		// and the device type, so the command sends those keys even when the caller gives nothing
		// for them.
		L.push_back({C::KeepLoggedIn, "/user/v1/keep/me", R"({"guid":"pair-u","device_id":"DEV","pairing_identifier":"","device_type":"desktop"})", [](FCapture& K) {
			auto Cmd = MakeLogin<FUserKeepLoggedInCommand>(K); Cmd->guid = TEXT("pair-u"); Cmd->device_id = TEXT("DEV"); M().KeepLoggedIn(Cmd); },
			"pair-u|tok-4|ju|jp"});
		// The whole body is a marker, because its shape depends on the machine: with a device id
		// it has an "identifier" key, without one it is an empty object.
		L.push_back({C::LogoutUser, "/user/logout", "@LOGOUT@", [](FCapture& K) { M().LogoutUser(MakeVoid<FUserLogoutCommand>(K)); }, ""});
		// The organisation code is text in the command and a number on the wire, so "0042" is sent
		// as 42. In the expected colours the first two were in the answer and end in "+", the last
		// two were not and end in "-".
		L.push_back({C::GetBrandingData, "/branding/display", R"({"org_code":42})", [](FCapture& K) {
			auto Cmd = Make<FGetBrandingData>(K); Cmd->org_code = TEXT("0042");
			Cmd->OnSuccess.BindLambda([&K](bool A, bool B, bool C2, const FString& D, const FString& E, FBrandingColors F, const FString& G) { K.Ok(Join(A, B, C2, D, E) + "|" + Colors(F) + "|" + T(G)); });
			M().GetBrandingData(Cmd); },
			"1|0|0|2030-01-01|42|30,144,255,255+;255,136,0,255+;0,0,0,0-;0,0,0,0-|https://cdn/logo.png"});
		// SourceId is set but expected nowhere in the body. The source falls back to the client's
		// usual name because the case does not set Source.
		L.push_back({C::RegisterUser, "/user/v1/register", R"({"name":"N","email":"e@x","password":"p","confirm_password":"p","about":"","application_name":"Vornic VR Viewer","source":"RIZiziri","version":14})", [](FCapture& K) {
			auto Cmd = MakeString<FRegisterUserCommand>(K); Cmd->Name = TEXT("N"); Cmd->Email = TEXT("e@x"); Cmd->Password = Cmd->ConfirmPassword = TEXT("p"); Cmd->SourceId = TEXT("sid"); M().RegisterUser(Cmd); },
			"S_REG"});
		// The same command with an explicit Source, which replaces the usual name in the body.
		// SourceId stays out of the body here as well.
		L.push_back({C::RegisterUser, "/user/v1/register", R"({"name":"N","email":"e@x","password":"p","confirm_password":"p","about":"","application_name":"Vornic VR Viewer","source":"ScheduledSession","version":14})", [](FCapture& K) {
			auto Cmd = MakeString<FRegisterUserCommand>(K); Cmd->Name = TEXT("N"); Cmd->Email = TEXT("e@x"); Cmd->Password = Cmd->ConfirmPassword = TEXT("p");
			Cmd->Source = TEXT("ScheduledSession"); Cmd->SourceId = TEXT("ses-1"); M().RegisterUser(Cmd); },
			"S_REG"});
		L.push_back({C::ChangePassword, "/user/update/password", R"({"current_password":"a","new_password":"b","confirm_password":"b"})", [](FCapture& K) {
			auto Cmd = MakeString<FChangePasswordCommand>(K); Cmd->CurrentPassword = TEXT("a"); Cmd->NewPassword = Cmd->ConfirmPassword = TEXT("b"); M().ChangePassword(Cmd); }, "S_PWD"});
		L.push_back({C::ResetPassword, "/user/reset/password", R"({"email":"e@x"})", [](FCapture& K) {
			auto Cmd = MakeString<FResetPasswordCommand>(K); Cmd->Email = TEXT("e@x"); M().ResetPassword(Cmd); }, "S_RST"});
		// IsActive and DeviceId are input: the command hands them through to the delivered user,
		// which explains the "1" and "dev" in the expected text. The other values come from the
		// answer.
		L.push_back({C::GetUserData, "/user/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetUserDataCommand>(K); Cmd->IsActive = true; Cmd->DeviceId = TEXT("dev");
			Cmd->OnSuccess.BindLambda([&K](TSharedPtr<FUserInfo> U) {
				// The organisation is optional, so IsSet has to be asked before the arrow is used.
				// "org:-" marks a user without one.
				const std::string Org = U->ActiveDataOrg.IsSet() ? "org:" + T(U->ActiveDataOrg->OrgCode) + ":" + T(U->ActiveDataOrg->OrgName) : "org:-";
				K.Ok(Join(U->Guid, U->Name, U->Email, U->About, U->ThumbGuid, U->Thumbnail, U->IsActive, U->IsPaired, U->UserId, U->DeviceId, U->Password) + "|" + Org + "|"
					+ Avatar(U->HeadAvatar) + "|" + Avatar(U->LeftHandAvatar) + "|" + Avatar(U->RightHandAvatar)); });
			M().GetUserData(Cmd); },
			"u-1|Ann|a@x|hi|face|p/q/face.jpg|1|0|7|dev||org:5:Org|h1:1|l1:0|-"});
		// The thumbnail goes out as a file name made from its id: "th" becomes "th.jpg".
		L.push_back({C::UpdateUserInfo, "/user/update/profile", R"({"name":"N","about":"A","thumbnail_file":"th.jpg"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FUpdateUserProfileCommand>(K); Cmd->Name = TEXT("N"); Cmd->About = TEXT("A"); Cmd->ThumbGuid = TEXT("th"); Cmd->bThumbnailChanged = true; M().UpdateUserInfo(Cmd); }, ""});
		L.push_back({C::RemoveUserImage, "/user/delete/thumbnail", "-", [](FCapture& K) { M().RemoveUserImage(MakeVoid<FRemoveUserImageCommand>(K)); }, ""});
		// The resource id gets its extension from the command, "r" becoming "r.vrpackage", whereas
		// ThumbnailFile is already a file name and is sent unchanged.
		L.push_back({C::UpdateUserAvatar, "/avatar/create", R"({"resource_file":"r.vrpackage","resource_type":"vrpackage","avatar_type":"head","avatar_name":"Av","thumbnail_file":"t.jpg"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FUpdateUserAvatarCommand>(K); Cmd->ResourceGuid = TEXT("r"); Cmd->AvatarName = TEXT("Av"); Cmd->ThumbnailFile = TEXT("t.jpg"); Cmd->AvatarType = TEXT("head"); M().UpdateUserAvatar(Cmd); }, ""});
		L.push_back({C::SetActiveAvatar, "/avatar/set/active", R"({"avatar_guid":"av1"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FSetActiveAvatarCommand>(K); Cmd->AvatarGuid = TEXT("av1"); M().SetActiveAvatar(Cmd); }, ""});
		L.push_back({C::DeactivateAvatar, "/avatar/deactivate", R"({"avatar_type":"head"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FDeactivatetAvatarCommand>(K); Cmd->AvatarType = TEXT("head"); M().DeactivateAvatar(Cmd); }, ""});
		// The avatar type is a path segment, not a body field. The active avatar arrives as a
		// separate record with its own public flag: m1 reads 0 in the list and 1 as the active
		// one.
		L.push_back({C::GetUserAvatars, "/avatar/display/left_hand", "-", [](FCapture& K) {
			auto Cmd = Make<FGetAvatarsCommand>(K); Cmd->AvatarType = TEXT("left_hand");
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FAvatarData>>& A, TSharedPtr<FAvatarData> Active) { K.Ok(List(A, Avatar) + "|" + Avatar(Active)); });
			M().GetUserAvatars(Cmd); }, "p1:1,m1:0|m1:1"});
		L.push_back({C::GetUserContent, "/catalog/item/display/v1", "-", [](FCapture& K) { M().GetUserContent(MakeItems<FGetUserContentCommand>(K)); },
			"item-1/t2/c0/m1/i:thumb-1/d:2024-01-02 03:04:05/u1:1200/360:1/sf:-1"});
		L.push_back({C::GetSharedContent, "/shared/content/v1", "-", [](FCapture& K) { M().GetSharedContent(MakeItems<FGetSharedContentCommand>(K)); },
			"s-1/t1/c1/m1/i:/d:/u1:0/360:0/sf:Bob"});
		// Uses the same command type as GetSharedContent; the manager method chosen, not the
		// command, decides which path is asked.
		L.push_back({C::GetStoreSharedContent, "/store/shared/content", "-", [](FCapture& K) { M().GetStoreSharedContent(MakeItems<FGetSharedContentCommand>(K)); },
			"s-2/t2/c1/m1/i:/d:/u1:0/360:0/sf:Eve"});
		L.push_back({C::GetVornicContent, "/vornic/models", R"({"is_desktop":true,"is_mobile":false,"is_oculus":false,"is_pico":false})", [](FCapture& K) {
			M().GetVornicContent(MakeItems<FGetVornicContentCommand>(K)); }, "v-1/t2/c3/m1/i:/d:/u1:0/360:0/sf:-1"});
		L.push_back({C::GetStoreContent, "/store/vrpackage/display/all", "-", [](FCapture& K) {
			auto Cmd = Make<FGetStoreContentCommand>(K);
			// The emptiness check is needed because this handler also runs in the bare-success
			// test, where no items come back and L[0] would be out of range.
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FModelsRetrievedItem>>& L) { K.Ok(L.IsEmpty() ? std::string() : Items(L) + "|" + T(L[0]->MetaData->VideoUrl) + "|" + T(L[0]->MetaData->StoreUrl) + "|" + T(L[0]->MetaData->PlatformType)); });
			M().GetStoreContent(Cmd); }, "st-1/t2/c5/m1/i:/d:/u1:0/360:0/sf:-1|https://v|https://w|3"});
		L.push_back({C::GetPurchasedModels, "/store/purchased_vrpackages/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetPurchasedPackagesCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FModelsRetrievedItem>>& L) { K.Ok(L.IsEmpty() ? std::string() : Items(L) + "|" + T(L[0]->MetaData->ExpirationDate)); });
			M().GetPurchasedModels(Cmd); }, "pu-1/t2/c6/m1/i:/d:cc/u1:0/360:0/sf:-1|2025-01-31 23:59:59"});
		// Makes the send function for both list commands, which go through one manager method:
		// bUserContent picks the path. Six lists are joined with bars, so empty ones keep their
		// position. "||f|||i,j" means that just the third and the sixth list have entries.
		auto Guids = [](bool bUser) {
			return [bUser](FCapture& K) {
				auto Cmd = Make<FGetOnlineContentCommand>(K); Cmd->bUserContent = bUser;
				Cmd->OnSuccess.BindLambda([&K](const TArray<FString>& A, const TArray<FString>& B, const TArray<FString>& C2, const TArray<FString>& D, const TArray<FString>& E, const TArray<FString>& F) {
					K.Ok(Strings(A) + "|" + Strings(B) + "|" + Strings(C2) + "|" + Strings(D) + "|" + Strings(E) + "|" + Strings(F)); });
				M().GetAllOnlineUserContentGuids(Cmd);
			};
		};
		L.push_back({C::GetAllOnlineUserContentGuids, "/content/user/display/v2", "-", Guids(true), "a,b,c|d,e|f|g|h|i,j"});
		L.push_back({C::GetAllOnlineVornicContentGuids, "/vornic/contents/list", "-", Guids(false), "||f|||i,j"});
		// The guid also names the uploaded file: new-1 is sent with resource_file
		// "new-1.vrpackage". Type 6 goes out as content type "item".
		L.push_back({C::AddContent, "/content/create", R"({"title":"T","guid":"new-1","publisher":"P","description":"D","created_date":"2024","content_type":"item","donate":true,"tags":["x"],"resource_file":"new-1.vrpackage","resource_type":"vrpackage","catalogs_guids":[],"is_main":false,"has_360":false,"has_vr":false})", [](FCapture& K) {
			auto Cmd = Make<FAddContentCommand>(K); Cmd->MetaData = Meta(TEXT("new-1"), 6, EModelCategory::eUSER);
			Cmd->MetaData->Title = TEXT("T"); Cmd->MetaData->Publisher = TEXT("P"); Cmd->MetaData->Description = TEXT("D"); Cmd->MetaData->Date = TEXT("2024");
			Cmd->MetaData->bIsDonated = true; Cmd->MetaData->Tags = {TEXT("x")};
			Cmd->OnSuccess.BindLambda([&K](TSharedPtr<FVRPackageMetaData> R) { K.Ok(T(R->Guid)); });
			M().AddContent(Cmd); }, "new-1"});
		L.push_back({C::GetContent, "/item/display/g-1", "-", [](FCapture& K) {
			auto Cmd = Make<FGetContentCommand>(K); Cmd->ContentGuid = TEXT("g-1");
			Cmd->OnSuccess.BindLambda([&K](TSharedPtr<FVRPackageMetaData> R) { K.Ok(MetaText(*R) + "/s" + T(R->Status)); });
			M().GetContent(Cmd); }, "g-1/t2/c1/m1/i:/d:/s2"});
		// The guid travels in the path and is not repeated in the body. bUpdateThumbnail is set,
		// but the record has no image id, and the expected body has no thumbnail key.
		L.push_back({C::ModifyContent, "/content/modify/mod-1", R"({"title":"T","description":"D","donate":false,"catalogs_guids":["cat-a"],"tags":["y"],"is_main":true})", [](FCapture& K) {
			auto Cmd = Make<FModifyContentCommand>(K); Cmd->MetaData = Meta(TEXT("mod-1"), 2, EModelCategory::eUSER);
			Cmd->MetaData->Title = TEXT("T"); Cmd->MetaData->Description = TEXT("D"); Cmd->MetaData->Tags = {TEXT("y")}; Cmd->MetaData->bShowMain = true;
			Cmd->bUpdateThumbnail = true; Cmd->CatalogGuids = {TEXT("cat-a")};
			Cmd->OnSuccess.BindLambda([&K](TSharedPtr<FVRPackageMetaData> R) { K.Ok(T(R->Guid)); });
			M().ModifyContent(Cmd); }, "mod-1"});
		// Binds the success of the upload and download permission cases: five strings joined in
		// callback order, then the guid of the record that the command was given. That last part
		// shows that the caller gets its own record back with the grant.
		auto Grant = [](FCapture& K, TSharedPtr<FCanProcessModelCommand> Cmd) {
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2, const FString& D, const FString& E, TSharedPtr<FVRPackageMetaData> F) { K.Ok(Join(A, B, C2, D, E, F->Guid)); });
		};
		L.push_back({C::CanDownloadModel, "/content/upload/download", R"({"upload":false,"content_guid":"pk-1"})", [Grant](FCapture& K) {
			auto Cmd = Make<FCanProcessModelCommand>(K); Cmd->MetaData = Meta(TEXT("pk-1"), 2, EModelCategory::eUSER); Grant(K, Cmd); M().CanDownloadModel(Cmd); },
			"AK|SK|eu|bk|users/u1/vrpackage/f.vrpackage|pk-1"});
		// The size is above the 32-bit maximum of 2147483647, so the case fails if it is cut to an
		// int32 or written as a float with an exponent. bAvatar changes the file type, and with it
		// the folder in the expected object key.
		L.push_back({C::CanUploadModel, "/content/upload/download", R"({"file_size":3000000000,"filename":"pk-2.vrpackage","file_type":"avatar","upload":true,"content_guid":"pk-2","avatar_type":"head"})", [Grant](FCapture& K) {
			auto Cmd = Make<FCanProcessModelCommand>(K); Cmd->MetaData = Meta(TEXT("pk-2"), 2, EModelCategory::eUSER); Cmd->bAvatar = true; Cmd->AvatarType = TEXT("head"); Cmd->FileSize = 3000000000LL;
			Grant(K, Cmd); M().CanUploadModel(Cmd); }, "AK|SK|eu|bk|users/u1/avatar/pk-2.vrpackage|pk-2"});
		// Public catalogue items and lessons are shared: their object key is the shared path, whole.
		L.push_back({C::CanDownloadModel, "/content/upload/download", R"({"upload":false,"content_guid":"pk-3","shared":1})", [Grant](FCapture& K) {
			auto Cmd = Make<FCanProcessModelCommand>(K); Cmd->MetaData = Meta(TEXT("pk-3"), 2, EModelCategory::eVORNIC_MODELS); Grant(K, Cmd); M().CanDownloadModel(Cmd); },
			"AK|SK|eu|bk|shared/f.vrpackage|pk-3"});
		// For a version the body names the version's guid and leaves the content guid out, yet the
		// record delivered is still pk-4. This item of type 6 is asked for as shared although its
		// category is eUSER.
		L.push_back({C::CanDownloadModel, "/content/upload/download", R"({"upload":false,"version_guid":"v-1","version":true,"shared":1})", [Grant](FCapture& K) {
			auto Cmd = Make<FCanProcessModelCommand>(K); Cmd->MetaData = Meta(TEXT("pk-4"), 6, EModelCategory::eUSER); Cmd->bVersion = true; Cmd->VersionGuid = TEXT("v-1");
			Grant(K, Cmd); M().CanDownloadModel(Cmd); }, "AK|SK|eu|bk|shared/f.vrpackage|pk-4"});
		// An uploaded version takes its file name from the version guid, v-2.vrpackage, while
		// content_guid still names the item pk-5 it belongs to.
		L.push_back({C::CanUploadModel, "/content/upload/download", R"({"file_size":5,"filename":"v-2.vrpackage","file_type":"vrpackage","upload":true,"content_guid":"pk-5","version":true})", [Grant](FCapture& K) {
			auto Cmd = Make<FCanProcessModelCommand>(K); Cmd->MetaData = Meta(TEXT("pk-5"), 2, EModelCategory::eUSER); Cmd->bVersion = true; Cmd->VersionGuid = TEXT("v-2"); Cmd->FileSize = 5;
			Grant(K, Cmd); M().CanUploadModel(Cmd); }, "AK|SK|eu|bk|users/u1/vrpackage/v-2.vrpackage|pk-5"});
		// The thumbnail's name is not in the request at all. It first appears in the object key
		// that the command delivers, as "th" plus ".jpg".
		L.push_back({C::CanUploadThumbnail, "/content/upload/download", R"({"file_size":10,"file_type":"thumbnail","upload":true})", [](FCapture& K) {
			auto Cmd = Make<FCanUploadThumbnailCommand>(K); Cmd->FileSize = 10; Cmd->ThumbnailName = TEXT("th");
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2, const FString& D, const FString& E) { K.Ok(Join(A, B, C2, D, E)); });
			M().CanUploadThumbnail(Cmd); }, "AK|SK|eu|bk|users/u1/thumbnail/th.jpg"});
		L.push_back({C::CanDownloadUrlModel, "/content/can/download", R"({"url":"https://x/p.vrpackage","secret_key":"@KEY@"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FCanProcessUrlModelCommand>(K); Cmd->Url = TEXT("https://x/p.vrpackage"); M().CanDownloadUrlModel(Cmd); }, ""});
		// The contacts are a map, written in the order in which they were added, which the text
		// comparison of the body relies on. The single permission flag of the command is repeated
		// for each contact.
		L.push_back({C::ShareContent, "/shared/add", R"({"content_guid":"sc","lesson_guid":"","is_offline":false,"contacts":[{"contact_guid":"c1","contact_type":"contact","has_permission":true},{"contact_guid":"g1","contact_type":"group","has_permission":true}]})", [](FCapture& K) {
			auto Cmd = MakeString<FShareContentCommand>(K); Cmd->Contacts.Add(TEXT("c1"), EContactType::Contact); Cmd->Contacts.Add(TEXT("g1"), EContactType::Group);
			Cmd->ContentGuid = TEXT("sc"); Cmd->bHasPermission = true; M().ShareContent(Cmd); }, "S_SHARE"});
		// DeleteContent chooses its request by category. A shared item is withdrawn from one
		// contact, so the contact's guid is sent along.
		L.push_back({C::DeleteSharedContent, "/shared/delete", R"({"content_guid":"dc","contact_guid":"cx"})", [](FCapture& K) {
			auto Cmd = MakeString<FDeleteContentCommand>(K); Cmd->Category = EModelCategory::eSHARED; Cmd->ContactGuid = TEXT("cx"); Cmd->ContentGuid = TEXT("dc"); M().DeleteContent(Cmd); }, "S_UNSHARE"});
		// The same manager method with an own item: another path, and the contact guid is dropped
		// from the body although the command has it set.
		L.push_back({C::DeleteOwnContent, "/content/delete", R"({"content_guid":"dc"})", [](FCapture& K) {
			auto Cmd = MakeString<FDeleteContentCommand>(K); Cmd->Category = EModelCategory::eUSER; Cmd->ContactGuid = TEXT("cx"); Cmd->ContentGuid = TEXT("dc"); M().DeleteContent(Cmd); }, "S_DEL"});
		L.push_back({C::GetSharedWith, "/user/shared/v1/sw", "-", [](FCapture& K) {
			auto Cmd = Make<FGetSharedWithCommand>(K); Cmd->ContentGuid = TEXT("sw");
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FUserListItem>>& A, bool bPermission) {
				K.Ok(List(A, [](const TSharedPtr<FUserListItem>& U) { return T(U->Guid) + ":" + T(U->Name) + ":" + std::to_string(int(U->Type)); }) + "|" + T(bPermission)); });
			M().GetSharedWith(Cmd); }, "c1:Cy:1,g1:Grp:0|1"});
		// ResourceType is set to "zip" on purpose of contrast with the body, which says
		// "vrpackage": the caller's value does not reach the wire.
		L.push_back({C::AddModelVersion, "/version/add", R"({"name":"untitled","content_guid":"item-1","version_guid":"ver-9","resource_file":"ver-9.vrpackage","resource_type":"vrpackage"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FAddModelVersionCommand>(K); Cmd->Name = TEXT("untitled"); Cmd->ContentGuid = TEXT("item-1"); Cmd->VersionGuid = TEXT("ver-9");
			Cmd->ResourceFile = TEXT("ver-9.vrpackage"); Cmd->ResourceType = TEXT("zip"); M().AddModelVersion(Cmd); }, ""});
		L.push_back({C::GetItemVersions, "/version/display/item-1", "-", [](FCapture& K) {
			auto Cmd = Make<FGetItemVersionsCommand>(K); Cmd->ContentGuid = TEXT("item-1");
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FVersionInfo>>& A) {
				K.Ok(List(A, [](const TSharedPtr<FVersionInfo>& V) { return Join(V->Guid, V->EditorName, V->ItemGuid, V->Url, V->bIsSaved); })); });
			M().GetItemVersions(Cmd); }, "ver-1|Ed|item-1|https://u|0"});
		L.push_back({C::DeleteVersion, "/version/delete/ver-1", "-", [](FCapture& K) {
			auto Cmd = MakeString<FDeleteVersionCommand>(K); Cmd->VersionGuid = TEXT("ver-1"); M().DeleteVersion(Cmd); }, "S_VDEL"});
		// Makes the send function for the four catalog rows, which differ in category and so in
		// path. Guid is kept as a bare pointer; that works because the rows pass string literals,
		// which live as long as the program.
		auto Catalog = [](EModelCategory Category, const TCHAR* Guid) {
			return [Category, Guid](FCapture& K) {
				auto Cmd = MakeItems<FGetCatalogDataCommand>(K, true); Cmd->Category = Category; Cmd->CatalogGuid = Guid; M().GetCatalogData(Cmd);
			};
		};
		L.push_back({C::GetPublicCatalogData, "/public/catalog/display/cat-1", "-", Catalog(EModelCategory::eVORNIC_MODELS, TEXT("cat-1")), "k1:m0"});
		L.push_back({C::GetStoreCatalogData, "/store/catalog/contents/display/cat-2", "-", Catalog(EModelCategory::eSTORE, TEXT("cat-2")), "k4:m0"});
		L.push_back({C::GetPurchasedCatalogData, "/store/catalogs/display/cat-3", "-", Catalog(EModelCategory::ePURCHASED, TEXT("cat-3")), "k5:m0"});
		// The category eNONE takes the general catalog path, the one without "public" or "store"
		// in it.
		L.push_back({C::GetCatalogData, "/catalog/v1/display/cat-4", "-", Catalog(EModelCategory::eNONE, TEXT("cat-4")), "k6:m0,k7:m0"});
		L.push_back({C::AddContact, "/contacts/create", R"({"emails":["e1","e2"]})", [](FCapture& K) {
			auto Cmd = MakeString<FAddContactCommand>(K); Cmd->emails = {TEXT("e1"), TEXT("e2")}; M().AddContact(Cmd); }, "S_CONTACT"});
		L.push_back({C::AddGroup, "/group/create", R"({"name":"G","contacts":["c1"]})", [](FCapture& K) {
			auto Cmd = MakeString<FAddGroupCommand>(K); Cmd->name = TEXT("G"); Cmd->contacts = {TEXT("c1")}; M().AddGroup(Cmd); }, "S_GROUP"});
		L.push_back({C::UpdateGroup, "/group/modify", R"({"name":"G","guid":"g1","contacts":[]})", [](FCapture& K) {
			auto Cmd = MakeString<FUpdateGroupCommand>(K); Cmd->name = TEXT("G"); Cmd->guid = TEXT("g1"); M().UpdateGroup(Cmd); }, "S_GMOD"});
		// The case sets just the guid, so the "group" in the body is the command's default type.
		L.push_back({C::DeleteUser, "/group/contact/remove/g1", R"({"type":"group"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FDeleteUserOrGroupCommand>(K); Cmd->guid = TEXT("g1"); M().DeleteUser(Cmd); }, ""});
		L.push_back({C::BlockUser, "/user/block", R"({"email":"b@x"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FBlockUserCommand>(K); Cmd->email = TEXT("b@x"); M().BlockUser(Cmd); }, ""});
		L.push_back({C::UnBlockUser, "/user/block/remove", R"({"email":"b@x"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FBlockUserCommand>(K); Cmd->email = TEXT("b@x"); M().UnBlockUser(Cmd); }, ""});
		L.push_back({C::RetrieveUsers, "/retrieve/contacts", "-", [](FCapture& K) {
			auto Cmd = Make<FRetrieveContactsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FContactParent>>& A) {
				K.Ok(List(A, [](const TSharedPtr<FContactParent>& E) {
					// Contacts and groups arrive in one list under a common base type, so each
					// entry has to be asked what it is. What is not a contact is read as a group
					// without a further check. The group's members are printed in brackets; a
					// group without any gives "[]".
					if (TSharedPtr<FContactItem> Contact = AsContactItem(E))
					{
						return "C:" + T(Contact->name) + ":" + T(Contact->guid) + ":" + T(Contact->email);
					}
					TSharedPtr<FGroupItem> Group = AsGroupItem(E);
					return "G:" + T(Group->name) + ":" + T(Group->guid) + "[" + List(Group->contacts, [](const TSharedPtr<FContactItem>& M2) { return T(M2->name) + ":" + T(M2->guid) + ":" + T(M2->email); }) + "]";
				})); });
			M().RetrieveUsers(Cmd); }, "C:Cy:c1:,G:G:g1[Di:c2:d@x],G::[]"});
		L.push_back({C::DisplayBlockedUsers, "/user/block/display", "-", [](FCapture& K) {
			auto Cmd = Make<FDisplayBlockedUsersCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FContactItem>>& A) { K.Ok(List(A, [](const TSharedPtr<FContactItem>& B) { return T(B->email) + ":" + T(B->Type); })); });
			M().DisplayBlockedUsers(Cmd); }, "b1@x:0,b2@x:0"});
		L.push_back({C::AddAiApiKey, "/api/key/add", R"({"api_key":"sk-1","provider":"OpenAI"})", [](FCapture& K) {
			auto Cmd = MakeString<FAddAiApiKeyCommand>(K); Cmd->api_key = TEXT("sk-1"); Cmd->provider = TEXT("OpenAI"); M().AddAiApiKey(Cmd); }, "added"});
		L.push_back({C::GetAiApiKey, "/api/key/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetAiApiKeyCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2) { K.Ok(Join(A, B, C2)); });
			M().GetAiApiKey(Cmd); }, "k-1|OpenAI|shown"});
		L.push_back({C::RemoveAiApiKey, "/api/key/delete", R"({"api_key":"sk-1"})", [](FCapture& K) {
			auto Cmd = MakeString<FRemoveAiApiKeyCommand>(K); Cmd->api_key = TEXT("sk-1"); M().RemoveAiApiKey(Cmd); }, "removed"});
		L.push_back({C::RefreshChats, "/message/display", "-", [](FCapture& K) {
			auto Cmd = Make<FRefreshChatsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FMessageHeader>>& A) { K.Ok(List(A, [](const TSharedPtr<FMessageHeader>& H) { return Join(H->sender_id, H->sender, H->count_messages); })); });
			M().RefreshChats(Cmd); }, "s1|Sy|3"});
		// Shares its path with RefreshChats. The overview of chats goes without a body, one
		// conversation goes with the sender's guid in it.
		L.push_back({C::RefreshChat, "/message/display", R"({"sender":"s1"})", [](FCapture& K) {
			auto Cmd = Make<FRefreshChatCommand>(K); Cmd->sender = TEXT("s1");
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FMessageDetails>>& A) { K.Ok(List(A, [](const TSharedPtr<FMessageDetails>& D) { return Join(D->sender_id, D->message_text, D->created_date); })); });
			M().RefreshChat(Cmd); }, "s1|hello|2024-05-01"});
		// One receiver is given in the command, but the service is sent a list of contacts, here
		// with a single entry.
		L.push_back({C::SendMessage, "/message/send", R"({"contacts":[{"contact_guid":"g9","contact_type":"group"}],"message":"hi"})", [](FCapture& K) {
			auto Cmd = MakeString<FSendMessageCommand>(K); Cmd->contact_type = TEXT("group"); Cmd->contact_guid = TEXT("g9"); Cmd->message = TEXT("hi"); M().SendMessage(Cmd); }, "2024-05-02"});
		L.push_back({C::GetNotifications, "/notification/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetNotificationsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FNotificationItem>>& A) {
				// The cast is needed because the scoped kind converts to none of the T overloads.
				// The expected text shows n3 with the zero date: that notification is still
				// delivered, just without a usable time.
				K.Ok(List(A, [](const TSharedPtr<FNotificationItem>& N) { return Join(N->notification_guid, int32(N->Kind), N->is_read, N->CreatedDateTime); })); });
			M().GetNotifications(Cmd); }, "n1|1|0|2024-01-01 10:00:00,n3|2|1|0001-01-01 00:00:00"});
		L.push_back({C::UpdateNotificationReadStatus, "/notification/update", R"({"notification_guid":"n1"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FUpdateNotificationReadStatusCommand>(K); Cmd->notification_guid = TEXT("n1"); M().UpdateNotificationReadStatus(Cmd); }, ""});
		L.push_back({C::GeneratePairingNumber, "/device/generate", R"({"identifier":"AABB"})", [](FCapture& K) {
			auto Cmd = Make<FGeneratePairingNumberCommand>(K); Cmd->identifier = TEXT("AABB");
			Cmd->OnSuccess.BindLambda([&K](int32 N) { K.Ok(T(N)); });
			M().GeneratePairingNumber(Cmd); }, "42"});
		// This command's failure delegate has a second argument, so the handler is bound here
		// instead of through Make. "|1" is an empty code with the request itself failed, as for a
		// refused connection or HTTP 500. A 200 that is not JSON gives "|0", since the request did
		// go through.
		L.push_back({C::CheckDevice, "/device/check", R"({"identifier":"AABB"})", [](FCapture& K) {
			auto Cmd = MakeShared<FCheckDeviceCommand>(); Cmd->identifier = TEXT("AABB");
			Cmd->OnSuccess.BindLambda([&K](const FString& U) { K.Ok(T(U)); });
			Cmd->OnFailure.BindLambda([&K](const FString& Code, bool bRequestFailed) { K.Fail(T(Code) + "|" + T(bRequestFailed)); });
			M().CheckDevice(Cmd); }, "u-5", "|1", "|1", "|0", "E_TEST|0"});
		L.push_back({C::AddDevice, "/device/add", R"({"number":42,"name":"Device7"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FAddDeviceCommand>(K); Cmd->number = 42; Cmd->name = TEXT("Device7"); M().AddDevice(Cmd); }, ""});
		L.push_back({C::DisplayDevices, "/device/display", "-", [](FCapture& K) {
			auto Cmd = Make<FDisplayDevicesCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FDeviceItem>>& A) { K.Ok(List(A, [](const TSharedPtr<FDeviceItem>& D) { return Join(D->guid, D->name); })); });
			M().DisplayDevices(Cmd); }, "d1|Device 1"});
		L.push_back({C::UpdateDevice, "/device/update/d1", R"({"name":"New"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FUpdateDeviceCommand>(K); Cmd->guid = TEXT("d1"); Cmd->name = TEXT("New"); M().UpdateDevice(Cmd); }, ""});
		// Deleting reuses the update command, and its name is not sent. The body is an empty JSON
		// object, which differs from "-", no content at all.
		L.push_back({C::DeleteDevice, "/device/delete/d1", "{}", [](FCapture& K) {
			auto Cmd = MakeVoid<FUpdateDeviceCommand>(K); Cmd->guid = TEXT("d1"); Cmd->name = TEXT("ignored"); M().DeleteDevice(Cmd); }, ""});
		L.push_back({C::GetJabberCredentials, "/user/jabber/credentials", "-", [](FCapture& K) {
			auto Cmd = Make<FJabberCredentialsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B) { K.Ok(Join(A, B)); });
			M().GetJabberCredentials(Cmd); }, "jid|jpw", "Connection Error", "Something Went Wrong!", "E_000001"});
		// Since the rows are positional, the lobby cases have to spell out the four failure texts,
		// three empty and E_TEST, before they can name this last field.
		const std::vector<std::pair<std::string, std::string>> NetVersion = {{"Network-Version", "170000"}};
		L.push_back({C::CreateLobby, "/lobby/create", R"({"name":"L","resource":"res"})", [](FCapture& K) {
			auto Cmd = MakeLobby<FCreateLobbyCommand>(K); Cmd->name = TEXT("L"); M().CreateLobby(Cmd); }, "lob-1|2024-05-01 08:00:00", "", "", "", "E_TEST", NetVersion});
		L.push_back({C::JoinLobby, "/lobby/join", R"({"lobby_guid":"lob-2","resource":"res"})", [](FCapture& K) {
			auto Cmd = MakeLobby<FJoinLobbyCommand>(K); Cmd->lobby_guid = TEXT("lob-2"); M().JoinLobby(Cmd); }, "lob-2|0001-01-01 00:00:00", "", "", "", "E_TEST", NetVersion});
		L.push_back({C::JoinLobbyFromInviteLink, "/lobby/invitation/join", R"({"invitation_link":"https://inv","resource":"res"})", [](FCapture& K) {
			auto Cmd = MakeLobby<FJoinLobbyFromInviteLinkCommand>(K); Cmd->invitation_link = TEXT("https://inv"); M().JoinLobbyFromInviteLink(Cmd); },
			"lob-3|0001-01-01 00:00:00", "", "", "", "E_TEST", NetVersion});
		L.push_back({C::EndLobbyGameSession, "/lobby/game_session/end", R"({"lobby_guid":"lob-1","game_session_guid":"gs"})", [](FCapture& K) {
			auto Cmd = MakeString<FLobbyGameSessionCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); Cmd->game_session_guid = TEXT("gs"); M().EndLobbyGameSession(Cmd); }, ""});
		L.push_back({C::LeaveLobby, "/lobby/leave", R"({"lobby_guid":"lob-1"})", [](FCapture& K) {
			auto Cmd = MakeString<FLeaveLobbyCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); M().LeaveLobby(Cmd); }, ""});
		L.push_back({C::ForceLeaveOldLobbies, "/lobby/force/leave", "-", [](FCapture& K) { M().ForceLeaveOldLobbies(MakeString<FForceLeaveOldLobbiesCommand>(K)); }, ""});
		L.push_back({C::InviteLobbyMember, "/lobby/invite", R"({"lobby_guid":"lob-1","invited_user":"u2"})", [](FCapture& K) {
			auto Cmd = MakeString<FInviteLobbyMemberCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); Cmd->invited_user = TEXT("u2"); M().InviteLobbyMember(Cmd); }, ""});
		L.push_back({C::KickLobbyMember, "/lobby/kick", R"({"lobby_guid":"lob-1","user_guid":"u2"})", [](FCapture& K) {
			auto Cmd = MakeString<FKickLobbyMemberCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); Cmd->user_guid = TEXT("u2"); M().KickLobbyMember(Cmd); }, ""});
		L.push_back({C::UpdateLobbyVRPackage, "/lobby/update/vrpackage", R"({"lobby_guid":"lob-1","vrpackage_guid":"pk"})", [](FCapture& K) {
			auto Cmd = MakeString<FUpdateLobbyVRPackageCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); Cmd->vrpackage_guid = TEXT("pk"); M().UpdateLobbyVRPackage(Cmd); }, ""});
		L.push_back({C::AllocateLobbyGameServer, "/lobby/allocate/server", R"({"lobby_guid":"lob-1"})", [](FCapture& K) {
			auto Cmd = MakeString<FAllocateLobbyGameServerCommand>(K); Cmd->lobby_guid = TEXT("lob-1"); M().AllocateLobbyGameServer(Cmd); }, ""});
		// The guid holds a space, a slash and a question mark, which must be encoded as %20, %2F
		// and %3F. Unencoded, the slash would add a path segment and the question mark would start
		// a query. In the result the two times are delivered as full dates on the scheduled day.
		L.push_back({C::GetScheduledSessionStatus, "/lobby/schedule/session/display/a%20b%2Fc%3F", "-", [](FCapture& K) {
			auto Cmd = Make<FGetScheduledSessionCommand>(K); Cmd->scheduled_session_guid = TEXT("a b/c?");
			Cmd->OnSuccess.BindLambda([&K](FScheduledSessionData S) {
				K.Ok(Join(S.ref_creator, S.scheduled_date, S.from_time, S.to_time, S.title, S.ref_content, S.lobby_guid) + "|" + Strings(S.invited_users)); });
			M().GetScheduledSessionStatus(Cmd); }, "cr|2025-06-02 00:00:00|2025-06-02 09:30:00|2025-06-02 10:30:00|Ses|rc||i1,i2"});
		// The actor is given as JSON text but must be embedded as an object, not as a quoted
		// string. Failures of this sign-in carry kind 1, those of the lesson sign-in below kind 2.
		L.push_back({C::LMSLogin, "/lms/user/login", R"({"actor":{"mbox":"m"},"content_guid":"cg","endpoint":"https://e","client_auth":"ca","lesson_guid":"lg"})", [](FCapture& K) {
			auto Cmd = MakeLMS<FLMSLoginCommand>(K); Cmd->actor = TEXT("{\"mbox\":\"m\"}"); Cmd->content_guid = TEXT("cg"); Cmd->lesson_guid = TEXT("lg");
			Cmd->endpoint = TEXT("https://e"); Cmd->client_auth = TEXT("ca");
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2, int32 V) { K.Ok(Join(A, B, C2, V)); });
			M().LMSLogin(Cmd); }, "Basic a2V5OnNlYw==|https://lrs|CT|2", "|0|1", "|0|1", "|0|1", "E_TEST|0|1"});
		L.push_back({C::VRLMSLogin, "/lms/lesson/auth/v1", R"({"content_guid":"cg","lesson_guid":"lg","org_guid":"og","save_student_to_course":true,"check_attempts":true})", [](FCapture& K) {
			auto Cmd = MakeLMS<FVRLMSLoginCommand>(K); Cmd->content_guid = TEXT("cg"); Cmd->lesson_guid = TEXT("lg"); Cmd->org_guid = TEXT("og");
			Cmd->save_student_to_course = Cmd->check_attempts = true;
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2, const FString& Actor, int32 V) {
				TSharedPtr<FJsonObject> Parsed;
				// The actor comes back as JSON text. Parsing it and comparing just the name keeps
				// the case independent of key order and spacing; "?" marks a text that does not
				// parse.
				const std::string Name = FVornicRestAPI::StringToJSON(Actor, Parsed) ? T(Parsed->GetStringField(TEXT("name"))) : std::string("?");
				K.Ok(Join(A, B, C2) + "|" + Name + "|" + T(V)); });
			M().VRLMSLogin(Cmd); }, "Basic abc|https://lrs2|CT2|A|3", "|0|2", "|0|2", "|0|2", "E_TEST|0|2"});
		L.push_back({C::GetOrgs, "/lms/user/organizations/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetOrgsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FOrgData>>& A) { K.Ok(List(A, [](const TSharedPtr<FOrgData>& O) { return T(O->OrgGuid) + ":" + T(O->OrgName); })); });
			M().GetOrgs(Cmd); }, "o1:One,o2:Two"});
		L.push_back({C::SetActiveOrg, "/lms/organization/set/active", R"({"org_guid":"o1"})", [](FCapture& K) {
			auto Cmd = MakeVoid<FSetActiveOrgCommand>(K); Cmd->OrgGuid = TEXT("o1"); M().SetActiveOrg(Cmd); }, ""});
		L.push_back({C::GetSharedLessons, "/lms/v1/shared/lessons/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetSharedLessonsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const FSharedLessonsMap& Map) {
				std::string Out;
				// The map's keys are organisation records, not guids. Two entries with the guid o1
				// are expected side by side, "One" with a course and "Again" without, so
				// organisations must not be merged by guid.
				for (const auto& Pair : Map)
				{
					Out += (Out.empty() ? "" : ",") + T(Pair.Key->OrgGuid) + ":" + T(Pair.Key->OrgName) + "[" + Courses(Pair.Value) + "]";
				}
				K.Ok(Out); });
			M().GetSharedLessons(Cmd); }, "o1:One[co1:t9:c1{le1:t6:m0:ra2:il1}],o1:Again[]"});
		L.push_back({C::GetUserLessons, "/lms/officer/lessons/display", "-", [](FCapture& K) {
			auto Cmd = Make<FGetUserLessonsCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const TArray<TSharedPtr<FCourseData>>& A) { K.Ok(Courses(A)); });
			M().GetUserLessons(Cmd); }, "co2:t9:c0{le2:t6:m0:ra0:i,le3:t6:m0:ra-1:i}"});
		L.push_back({C::GetDefaultLRS, "/lms/default/lrsql/data", "-", [](FCapture& K) {
			auto Cmd = Make<FGetDefaultLRSCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B, const FString& C2) { K.Ok(Join(A, B, C2)); });
			M().GetDefaultLRS(Cmd); }, "https://lrs3|ak|"});
		// One manager method serves three scopes. Content and user together, content alone or user
		// alone select the command, with -1 standing for no user and an empty guid for no content.
		// The absent part is also left out of the body.
		auto SetAttr = [](const TCHAR* Content, int32 User) {
			return [Content, User](FCapture& K) {
				auto Cmd = MakeVoid<FSetAttributeCommand>(K); Cmd->ContentGuid = Content; Cmd->UserId = User; Cmd->Key = TEXT("k"); Cmd->Value = TEXT("v"); M().SetAttribute(Cmd);
			};
		};
		L.push_back({C::SetUserContentAttribute, "/user/content/attributes/create", R"({"content_guid":"cg","user_id":7,"key":"k","value":"v"})", SetAttr(TEXT("cg"), 7), ""});
		L.push_back({C::SetContentAttribute, "/content/attributes/create", R"({"content_guid":"cg","key":"k","value":"v"})", SetAttr(TEXT("cg"), -1), ""});
		L.push_back({C::SetUserAttribute, "/user/attributes/create", R"({"user_id":7,"key":"k","value":"v"})", SetAttr(TEXT(""), 7), ""});
		// The reading counterpart of SetAttr, with the same three scopes. A user is marked as
		// required exactly when one is given, so the case with -1 is not stopped by the check for
		// a missing user.
		auto GetAttr = [](const TCHAR* Content, int32 User, const TCHAR* Key) {
			return [Content, User, Key](FCapture& K) {
				auto Cmd = MakeString<FGetAttributeCommand>(K); Cmd->ContentGuid = Content; Cmd->UserId = User; Cmd->Key = Key; Cmd->bUserRequired = User != -1; M().GetAttribute(Cmd);
			};
		};
		// The key holds "&" and "=", which separate query parameters. They have to be sent as %26
		// and %3D, or the service would read a key "a" and a further parameter "b".
		L.push_back({C::GetUserContentAttribute, "/user/content/attributes/display?content_guid=cg&user_id=7&key=a%26b%3Dc", "-", GetAttr(TEXT("cg"), 7, TEXT("a&b=c")), "v-uc"});
		L.push_back({C::GetContentAttribute, "/content/attributes/display?content_guid=cg&key=k", "-", GetAttr(TEXT("cg"), -1, TEXT("k")), "v-c"});
		L.push_back({C::GetUserAttribute, "/user/attributes/display?user_id=7&key=k", "-", GetAttr(TEXT(""), 7, TEXT("k")), "v-u"});
		L.push_back({C::GetDynamicAttributesToken, "/dynamic/attributes/token", "-", [](FCapture& K) {
			auto Cmd = Make<FGetAttributesTokenCommand>(K);
			Cmd->OnSuccess.BindLambda([&K](const FString& A, const FString& B) { K.Ok(Join(A, B)); });
			M().GetDynamicAttributesToken(Cmd); }, "dyn-tok|https://dyn"});
		return L;
	}

	// Replaces each occurrence of From, working on its own copy. The search goes on behind the
	// inserted text, so a replacement that contains From is not expanded again. From must not be
	// empty, as an empty text is found at each position.
	std::string Replace(std::string Text, const std::string& From, const std::string& To)
	{
		for (size_t Pos = Text.find(From); Pos != std::string::npos; Pos = Text.find(From, Pos + To.size()))
		{
			Text.replace(Pos, From.size(), To);
		}
		return Text;
	}

	// Fills in what depends on the machine or the settings. Sign-out is handled apart because
	// without a device id its key is missing, not empty. The id and the key are inserted as they
	// are, without JSON escaping, which suits values without quotes or backslashes.
	std::string ExpectedBody(const FCommandCase& Case)
	{
		const std::string Id = ToStd(FVornicHardwareManager::GetDeviceUniqueId());
		if (Case.Body == "@LOGOUT@")
		{
			return Id.empty() ? "{}" : "{\"identifier\":\"" + Id + "\"}";
		}
		return Replace(Replace(Case.Body, "@ID@", Id), "@KEY@", ToStd(FVornicRestManager::GetCanDownloadSecretKey()));
	}

	class RestCommands : public FRestTest
	{
	protected:
		// Sends one case and waits for its delegate; then checks that nothing else arrives.
		FCapture Run(const FCommandCase& Case)
		{
			// The bound delegates write into this local by reference, so deliveries count only
			// while Run is still pumping.
			FCapture Capture;
			Case.Send(Capture);
			// An EXPECT, because a fatal assertion cannot be used in a function that returns a
			// value. On a timeout the capture goes back with both counters at zero, and the
			// caller's own checks fail as well.
			EXPECT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; })) << ToStd(FVornicRestManager::GetWireFact(Case.Id).Name) << " never answered";
			// Pumps on a little after the first answer, so that a second delivery of the same
			// command reaches the counters before they are returned.
			PumpFor(0.03);
			return Capture;
		}
	};
}

TEST_F(RestCommands, TableCoversEveryWireFact)
{
	// Several rows may share a command, such as the two for RegisterUser; the set folds them into
	// one entry. A command added to the wire facts without a row in the table makes this test
	// fail.
	std::set<int> Covered;
	for (const FCommandCase& Case : Cases())
	{
		Covered.insert(int(Case.Id));
	}
	for (const FRestWireFact& Wire : FVornicRestManager::GetWireFacts())
	{
		EXPECT_TRUE(Covered.count(int(Wire.Id))) << ToStd(Wire.Name) << " has no case";
	}
}

TEST_F(RestCommands, EveryCommandSendsItsRequestAndReadsTheSuccessAnswer)
{
	for (const FCommandCase& Case : Cases())
	{
		const FRestWireFact& Wire = FVornicRestManager::GetWireFact(Case.Id);
		SCOPED_TRACE(ToStd(Wire.Name));
		// Drops the requests of the previous case, so that the count of one below belongs to this
		// case alone.
		Service.ClearRequests();
		const FCapture Capture = Run(Case);
		EXPECT_EQ(Capture.Successes, 1);
		EXPECT_EQ(Capture.Failures, 0) << Capture.Failure;
		EXPECT_TRUE(Capture.bAllOnGameThread);
		EXPECT_EQ(Capture.Output, Case.Expected);

		const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
		// Guards the access to the first element. It also means that a command sending nothing, or
		// sending twice, ends the whole loop and not just its own case.
		ASSERT_EQ(Requests.size(), 1u);
		const VornicTest::FWebServiceRequest& Request = Requests[0];
		EXPECT_EQ(Request.Method, ToStd(FVornicRestAPI::VerbToString(Wire.Verb)));
		EXPECT_EQ(Request.Target, Case.Target);
		// The bearer token is expected on all requests of the table, the sign-in and registration
		// commands included.
		EXPECT_EQ(Request.Header("Authorization"), "Bearer tok-secret");
		// The content type depends on the verb and not on whether there is a body: a command that
		// uses another verb has to send the header even where its body is "-".
		if (Request.Method == "GET")
		{
			EXPECT_FALSE(Request.HasHeader("Content-Type"));
		}
		else
		{
			EXPECT_EQ(Request.Header("Content-Type"), "application/json");
		}
		// A comparison of the exact text: key order, number format and spacing all count. "-"
		// stands for an empty body.
		EXPECT_EQ(Request.Body, Case.Body == "-" ? std::string() : ExpectedBody(Case));
		// Checks both directions: the lobby cases must send the header and the others must not.
		EXPECT_EQ(Request.HasHeader("Network-Version"), !Case.Headers.empty());
		for (const auto& [Name, Value] : Case.Headers)
		{
			EXPECT_EQ(Request.Header(Name), Value);
		}
	}
}

TEST_F(RestCommands, EveryCommandDeliversOneFailureForEachCommonFault)
{
	// Provides a port on which connections are refused, and is held for the whole test so that the
	// port stays in that state during the first round.
	const VornicTest::FRefusingPort Closed;
	const uint16_t ClosedPort = Closed.Port;
	ASSERT_NE(ClosedPort, 0);
	enum EFault { Refused, Http500, NotJson, Refusal };
	for (const EFault Fault : {Refused, Http500, NotJson, Refusal})
	{
		// Removes the blanket answer of the previous round before the next fault is set up.
		Service.ClearAnswers();
		// Only the first round points the layer at the closed port; the later rounds must set the
		// variable back to the service. This works because the host is looked up again after the
		// variable has changed.
		FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), *ToF(Fault == Refused ? "http://127.0.0.1:" + std::to_string(ClosedPort) : Service.Origin()));
		if (Fault == Http500)
		{
			// The error body is valid JSON with a code of its own. No row expects E_HIDDEN, so a
			// command that reads the body of an HTTP 500 fails here.
			Service.SetAnswerForAll(500, R"({"status":false,"status_code":"E_HIDDEN","password":"p"})");
		}
		else if (Fault == NotJson)
		{
			Service.SetAnswerForAll(200, "<html>not json</html>");
		}
		else if (Fault == Refusal)
		{
			Service.SetAnswerForAll(200, R"({"status":false,"status_code":"E_TEST","message":"refused"})");
		}
		for (const FCommandCase& Case : Cases())
		{
			SCOPED_TRACE(ToStd(FVornicRestManager::GetWireFact(Case.Id).Name) + " fault " + std::to_string(int(Fault)));
			const FCapture Capture = Run(Case);
			EXPECT_EQ(Capture.Successes, 0) << Capture.Output;
			EXPECT_EQ(Capture.Failures, 1);
			EXPECT_TRUE(Capture.bAllOnGameThread);
			// Picks the column of the row that belongs to the current fault. The enum's order is
			// also the number shown in the trace, from 0 for a refused connection to 3 for a
			// refusal.
			const std::string& Expected = Fault == Refused ? Case.Refused : Fault == Http500 ? Case.Http500 : Fault == NotJson ? Case.NotJson : Case.Refusal;
			EXPECT_EQ(Capture.Failure, Expected);
			// A log line never shows an empty reason: no answer at all says what to check.
			const FString Described = FVornicRestManager::DescribeFailure(ToF(Capture.Failure));
			EXPECT_FALSE(Described.IsEmpty());
			// A failure with a text must come through unchanged. An empty one is described by a
			// sentence that names the host setting.
			EXPECT_TRUE(Capture.Failure.empty() ? Described.Contains(TEXT("VORNIC_REST_API_HOST")) : Described == ToF(Capture.Failure));
		}
	}
}

TEST_F(RestCommands, EveryCommandReadsBareAndOddAnswersLeniently)
{
	// A success without any payload key still ends the command once: with empty results, or with the
	// code of the command's own check where it needs a key; a failure without "status" and with a
	// numeric code passes the code's text.
	const std::map<ERestCommand, std::string> BareFailures = {{C::CanDownloadModel, "E_000004"}, {C::CanUploadModel, "E_000004"},
		{C::CanUploadThumbnail, "E_000004"}, {C::GetAiApiKey, "E_000002"}, {C::GetNotifications, "E_000002"}, {C::CreateLobby, "E_000001"},
		{C::JoinLobby, "E_000001"}, {C::JoinLobbyFromInviteLink, "E_000001"}, {C::GetScheduledSessionStatus, "E_000001"},
		{C::LMSLogin, "E_000007|0|1"}, {C::VRLMSLogin, "E_000007|0|2"}};
	// Two rounds over the whole table: first a success with nothing in it, then an answer that has
	// neither "status" nor a code of the text type.
	for (const bool bBareSuccess : {true, false})
	{
		Service.ClearAnswers();
		Service.SetAnswerForAll(200, bBareSuccess ? R"({"status":true})" : R"({"status_code":12,"message":"m"})");
		for (const FCommandCase& Case : Cases())
		{
			SCOPED_TRACE(ToStd(FVornicRestManager::GetWireFact(Case.Id).Name) + (bBareSuccess ? " bare success" : " numeric code"));
			const FCapture Capture = Run(Case);
			EXPECT_EQ(Capture.Successes + Capture.Failures, 1);
			if (bBareSuccess)
			{
				// Outcome and code are folded into one text, so a single comparison covers both
				// mistakes: a success where the command should have objected, and a failure with
				// the wrong code. Commands not listed in the map must succeed.
				const auto Own = BareFailures.find(Case.Id);
				EXPECT_EQ(Capture.Successes ? std::string("success") : Capture.Failure, Own == BareFailures.end() ? std::string("success") : Own->second);
			}
			else
			{
				EXPECT_EQ(Capture.Successes, 0);
				// The number 12 takes the place of the code inside the row's refusal text, so
				// extra arguments stay in place: "E_TEST|0|1" becomes "12|0|1".
				EXPECT_EQ(Capture.Failure, Replace(Case.Refusal, "E_TEST", "12"));
			}
		}
	}
}

TEST_F(RestCommands, SignOutIsResentOnceWithoutTheDeviceIdentifierWhenRefusedForIt)
{
	// Without a device id the first request would already be an empty object, and there would be
	// no identifier to drop on the second try.
	ASSERT_FALSE(FVornicHardwareManager::GetDeviceUniqueId().IsEmpty());
	struct FCase
	{
		std::string Answer;
		size_t Requests;
		std::string Failure;
	};
	// The request is repeated when the code is the one about the identifier, whatever its letter
	// case, or when the answer has no "status". A plain refusal without a code, or one with a
	// different code, is final after one request.
	const FCase Cases[] = {
		{R"({"status":false,"status_code":"e_001003"})", 2, "e_001003"},
		{R"({"message":"no status"})", 2, ""},
		{R"({"status":false})", 1, ""},
		{R"({"status":false,"status_code":"E_001004"})", 1, "E_001004"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Answer);
		Service.ClearRequests();
		// The same answer is given to the repeated request, so the second try fails too. With more
		// than one repetition the request count would go past 2.
		Service.SetAnswer("POST", "/user/logout", 200, Case.Answer);
		FCapture Capture;
		M().LogoutUser(MakeVoid<FUserLogoutCommand>(Capture));
		ASSERT_TRUE(PumpUntil([&] { return Capture.Failures > 0; }));
		// Leaves time for a third request or a second failure to show up before the counts are
		// compared.
		PumpFor(0.05);
		EXPECT_EQ(Capture.Failures, 1);
		EXPECT_EQ(Capture.Failure, Case.Failure);
		const std::vector<VornicTest::FWebServiceRequest> Requests = Service.Requests();
		ASSERT_EQ(Requests.size(), Case.Requests);
		// The first try must carry the identifier; the second, where there is one, must be an
		// empty object and not a body with an empty identifier.
		EXPECT_NE(Requests[0].Body.find("\"identifier\""), std::string::npos);
		if (Case.Requests == 2)
		{
			EXPECT_EQ(Requests[1].Body, "{}");
		}
	}
}

TEST_F(RestCommands, UserDataReadsAMissingIdAsMinusOneAndAnOrganisationOnlyWithItsCode)
{
	struct FCase
	{
		std::string Answer;
		std::string Expected;
	};
	// In the first answer 7.9 reads as 7, "HEAD" fills the head slot, and "is_public" 2 gives
	// "h1:0". In the second the missing user id becomes -1, and the organisation counts even
	// without a name, as "org:4:".
	const FCase Answers[] = {
		// A fractional id is truncated; an organisation without its code is none; avatar types ignore
		// case, other types are skipped, and only "is_public" 1 is public.
		{R"({"status":true,"data":{"guid":"u","user_id":7.9,"active_data_org":{"org_name":"X"}},)"
		 R"("active_avatars":[{"avatar_type":"HEAD","guid":"h1","is_public":2},{"avatar_type":"foot","guid":"f1"}]})",
			"u||||||1|0|7|dev||org:-|h1:0|-|-"},
		{R"({"status":true,"data":{"guid":"u","active_data_org":{"org_code":4}}})", "u||||||1|0|-1|dev||org:4:|-|-|-"},
	};
	// Kept in a named variable because the next line takes a reference into it. The search result
	// is dereferenced directly, so the table must keep its GetUserData row.
	const std::vector<FCommandCase> All = Cases();
	const FCommandCase& UserData = *std::find_if(All.begin(), All.end(), [](const FCommandCase& Case) { return Case.Id == C::GetUserData; });
	for (const FCase& Case : Answers)
	{
		SCOPED_TRACE(Case.Answer);
		Service.SetAnswer("GET", "/user/display", 200, Case.Answer);
		EXPECT_EQ(Run(UserData).Output, Case.Expected);
	}
}

TEST_F(RestCommands, LearningSignInsNeedTheirAuthorisationAndTheLessonSignInItsEndpoint)
{
	struct FCase
	{
		std::string Answer;
		std::string Learning; // LMSLogin: authorisation|endpoint, or the failure
		std::string Lesson;   // VRLMSLogin: authorisation|endpoint, or the failure
	};
	// Neither sign-in accepts an empty secret. A missing endpoint stops the lesson sign-in with a
	// code of its own, E_000008, while the learning sign-in succeeds and delivers an empty
	// endpoint.
	const FCase Answers[] = {
		// The client's own authorisation wins over a key and secret.
		{R"({"status":true,"client_auth":"Basic own","client_key":"k","client_secret_key":"s","endpoint":"https://lrs"})", "Basic own|https://lrs", "Basic own|https://lrs"},
		{R"({"status":true,"client_key":"k","client_secret_key":"s"})", "Basic azpz|", "E_000008|0|2"},
		{R"({"status":true,"client_key":"k","client_secret_key":"","endpoint":"https://lrs"})", "E_000007|0|1", "E_000007|0|2"},
	};
	for (const FCase& Case : Answers)
	{
		SCOPED_TRACE(Case.Answer);
		// Both sign-ins get the same answer, so a difference in outcome comes from the commands'
		// own checks. The two paths use different verbs, and the answers are registered per verb.
		Service.SetAnswer("POST", "/lms/user/login", 200, Case.Answer);
		Service.SetAnswer("PATCH", "/lms/lesson/auth/v1", 200, Case.Answer);
		FCapture Learning;
		auto Sign = MakeLMS<FLMSLoginCommand>(Learning);
		Sign->actor = TEXT("{\"mbox\":\"m\"}");
		Sign->OnSuccess.BindLambda([&Learning](const FString& Auth, const FString& Endpoint, const FString&, int32) { Learning.Ok(Join(Auth, Endpoint)); });
		M().LMSLogin(Sign);
		FCapture Lesson;
		auto Auth = MakeLMS<FVRLMSLoginCommand>(Lesson);
		Auth->OnSuccess.BindLambda([&Lesson](const FString& A, const FString& Endpoint, const FString&, const FString&, int32) { Lesson.Ok(Join(A, Endpoint)); });
		M().VRLMSLogin(Auth);
		// Both commands are under way at once and may finish in either order, so the wait needs a
		// result from each before the captures are read.
		ASSERT_TRUE(PumpUntil([&] { return Learning.Successes + Learning.Failures > 0 && Lesson.Successes + Lesson.Failures > 0; }));
		EXPECT_EQ(Learning.Successes ? Learning.Output : Learning.Failure, Case.Learning);
		EXPECT_EQ(Lesson.Successes ? Lesson.Output : Lesson.Failure, Case.Lesson);
	}
}

TEST_F(RestCommands, BrandingReadsItsOrganisationCodeAndHexColours)
{
	struct FCase
	{
		const TCHAR* OrgCode;
		std::string SentBody;
		// The answer's "branding_data"; empty: the answer has none.
		std::string Branding;
		// Background and panels colours with their presence flags, then the three tabs.
		std::string Expected;
	};
	// The code is read like a leading number: " -7x" gives -7 and "abc" gives 0. Eight hex digits
	// include alpha, so 1E90FF80 is 30,144,255,128, and "#f80" doubles its digits to 255,136,0
	// with full alpha. Texts of five or seven digits, or none, give zero channels but still count
	// as present.
	const FCase Cases[] = {
		{TEXT("abc"), R"({"org_code":0})", R"({"background_color":"1E90FF80","panels_color":"#f80","Vornic_models_tab":true})", "30,144,255,128+;255,136,0,255+|001"},
		{TEXT(" -7x"), R"({"org_code":-7})", R"({"background_color":"12345","panels_color":"","catalogs_tab":true})", "0,0,0,0+;0,0,0,0+|010"},
		{TEXT(""), R"({"org_code":0})", R"({"background_color":"#1234567","collaboration_tab":true})", "0,0,0,0+;0,0,0,0-|100"},
		{TEXT("12"), R"({"org_code":12})", "", "0,0,0,0-;0,0,0,0-|000"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.SentBody + " " + Case.Branding);
		Service.ClearRequests();
		// An empty Branding leaves the key out of the answer altogether, which is a different case
		// from an object without colours.
		Service.SetAnswer("POST", "/branding/display", 200, Case.Branding.empty() ? std::string(R"({"status":true})") : R"({"status":true,"branding_data":)" + Case.Branding + "}");
		FCapture Capture;
		auto Cmd = Make<FGetBrandingData>(Capture);
		Cmd->org_code = Case.OrgCode;
		// The parameter C hides the alias for the command enum within this handler.
		Cmd->OnSuccess.BindLambda([&Capture](bool bCollab, bool bCatalogs, bool bModels, const FString&, const FString&, FBrandingColors C, const FString& Logo) {
			auto One = [](const FColor& Color, bool bHas) { return std::to_string(Color.R) + "," + std::to_string(Color.G) + "," + std::to_string(Color.B) + "," + std::to_string(Color.A) + (bHas ? "+" : "-"); };
			// The logo is appended with nothing in front. No row expects any text after the three
			// tab digits, so this also requires the logo to be empty.
			Capture.Ok(One(C.BackgroundColor, C.bHasBackgroundColor) + ";" + One(C.PanelsColor, C.bHasPanelsColor) + "|" + T(bCollab) + T(bCatalogs) + T(bModels) + T(Logo));
		});
		M().GetBrandingData(Cmd);
		ASSERT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		EXPECT_EQ(Capture.Output, Case.Expected);
		ASSERT_EQ(Service.Requests().size(), 1u);
		EXPECT_EQ(Service.Requests()[0].Body, Case.SentBody);
	}
}

TEST_F(RestCommands, LobbyAnswersNeedTheLobbyAndCreationItsTimestamp)
{
	struct FCase
	{
		bool bCreate;
		std::string Answer;
		// Success output, or "!" and the failure code.
		std::string Expected;
	};
	// Creating needs the timestamp key, joining does not. The key's text may be unreadable,
	// though: "01.05.2024 10:00" still succeeds, with the zero date. A lobby that is no object or
	// is missing gives E_000001, and the S_OK from the answer is not passed on as a failure code.
	const FCase Cases[] = {
		{true, R"({"status":true,"lobby":{"guid":"x"}})", "!E_000002"},
		{false, R"({"status":true,"lobby":{"guid":"x"}})", "x|0001-01-01 00:00:00"},
		{true, R"({"status":true,"status_code":"S_OK","lobby":5,"timestamp":"2024-05-01T10:00:00Z"})", "!E_000001"},
		{false, R"({"status":true,"status_code":"S_OK"})", "!E_000001"},
		{true, R"({"status":true,"lobby":{"guid":"y"},"timestamp":"01.05.2024 10:00"})", "y|0001-01-01 00:00:00"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Answer + (Case.bCreate ? " to create" : " to join"));
		Service.SetAnswer("POST", Case.bCreate ? "/lobby/create" : "/lobby/join", 200, Case.Answer);
		FCapture Capture;
		if (Case.bCreate)
		{
			auto Cmd = MakeLobby<FCreateLobbyCommand>(Capture);
			Cmd->name = TEXT("L");
			M().CreateLobby(Cmd);
		}
		else
		{
			auto Cmd = MakeLobby<FJoinLobbyCommand>(Capture);
			Cmd->lobby_guid = TEXT("x");
			M().JoinLobby(Cmd);
		}
		ASSERT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		// The "!" keeps outcomes apart, so a success whose text happened to equal a failure code
		// could not pass.
		EXPECT_EQ(Capture.Successes ? Capture.Output : "!" + Capture.Failure, Case.Expected);
	}
}

TEST(RestRecords, ABlockedContactOfTypeZeroIsNeitherAGroupNorAListedContact)
{
	const TSharedPtr<FContactItem> Blocked = MakeShared<FContactItem>();
	Blocked->email = TEXT("b@x");
	// The type is left at its default, and both conversions below depend on it being zero. They
	// must return null rather than treat such a record as one of the two kinds.
	EXPECT_EQ(Blocked->Type, 0);
	EXPECT_FALSE(AsGroupItem(Blocked).IsValid());
	EXPECT_FALSE(AsContactItem(Blocked).IsValid());
	// A group whose type says contact is no contact either.
	const TSharedPtr<FGroupItem> Group = MakeShared<FGroupItem>();
	// Type 1 is the value that marks a contact. The record is a group all the same, so the
	// conversion has to look at more than this number before it casts.
	Group->Type = 1;
	EXPECT_FALSE(AsContactItem(Group).IsValid());
}

// Runs without the fixture, since the two parsers are called directly and no request is made.
TEST(RestDates, IsoFirstThenSixOrSevenNumbersWithinTheirRanges)
{
	struct FCase
	{
		const TCHAR* Text;
		// UTC as written by the test, or empty when the text does not read.
		std::string Expected;
	};
	// The offset is applied: 10:00 at +02:00 is 08:00 UTC. A seventh number is milliseconds, so
	// 999 reads and 1000 is out of range. Month 13 fails in both notations, and five numbers are
	// too few. A date alone reads as midnight.
	const FCase Cases[] = {
		{TEXT("2025-06-02T09:30:00Z"), "2025-06-02 09:30:00"},
		{TEXT("2024-05-01T10:00:00+02:00"), "2024-05-01 08:00:00"},
		{TEXT("2025-06-02"), "2025-06-02 00:00:00"},
		{TEXT("2025-06-02 09:30:00"), "2025-06-02 09:30:00"},
		{TEXT("2025.06.02 09:30:00.999"), "2025-06-02 09:30:00"},
		{TEXT("2025-13-02 09:30:00"), ""},
		{TEXT("2025-13-02T09:30:00Z"), ""},
		{TEXT("2025-06-02 09:30:00.1000"), ""},
		{TEXT("2025-06-02 09:30"), ""},
		{TEXT(""), ""},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(ToStd(Case.Text));
		FDateTime Date(0);
		// The numeric parser is asked only when the ISO parser has refused the text, which is the
		// order that the table assumes.
		const bool bRead = VornicRest::ParseIso(Case.Text, Date) || VornicRest::ParseNumbers(Case.Text, Date);
		EXPECT_EQ(bRead ? T(Date) : std::string(), Case.Expected);
	}
}

TEST_F(RestCommands, AttributeRecordsWithoutTheirUserOrAnyScopeFailBeforeSending)
{
	struct FCase
	{
		const TCHAR* ContentGuid;
		bool bUserRequired;
		std::string Failure;
	};
	// No user id is set in these commands. The check for the user comes first: with both user and
	// content missing the failure is "No User Found", and E_000002 appears only when a user is not
	// demanded.
	const FCase Cases[] = {{TEXT("cg"), true, "No User Found"}, {TEXT(""), true, "No User Found"}, {TEXT(""), false, "E_000002"}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(ToStd(Case.ContentGuid) + (Case.bUserRequired ? " user required" : ""));
		Service.ClearRequests();
		// Setting and reading are given the same input and must fail in the same way, each into
		// its own capture.
		FCapture Set, Get;
		auto SetCmd = MakeVoid<FSetAttributeCommand>(Set);
		SetCmd->ContentGuid = Case.ContentGuid;
		SetCmd->bUserRequired = Case.bUserRequired;
		M().SetAttribute(SetCmd);
		auto GetCmd = MakeString<FGetAttributeCommand>(Get);
		GetCmd->ContentGuid = Case.ContentGuid;
		GetCmd->bUserRequired = Case.bUserRequired;
		M().GetAttribute(GetCmd);
		// Delivered before the builder returned.
		EXPECT_EQ(Set.Failure, Case.Failure);
		EXPECT_EQ(Get.Failure, Case.Failure);
		// The failures have already been delivered at this point. Pumping on shows whether a
		// second delivery or a late request follows.
		PumpFor(0.05);
		EXPECT_EQ(Set.Failures + Set.Successes + Get.Failures + Get.Successes, 2);
		EXPECT_TRUE(Service.Requests().empty());
	}
}

TEST_F(RestCommands, InvitationsOlderThanADayAreLeftOutOfTheNotifications)
{
	// Dates are made relative to the current time because the age limit moves with it. With 23 and
	// 25 hours both sides of the one-day limit are tested, and an hour of margin keeps a slow run
	// from changing the result.
	auto HoursAgo = [](double Hours) { return ToStd((FDateTime::UtcNow() - FTimespan::FromHours(Hours)).ToIso8601()); };
	const std::string Answer = R"({"status":true,"notifications":[)"
		R"({"notification_guid":"inv-23","queue_type":"lobby_invitation","created_date":")" + HoursAgo(23) + R"("},)"
		R"({"notification_guid":"inv-25","queue_type":"lobby_invitation","created_date":")" + HoursAgo(25) + R"("},)"
		R"({"notification_guid":"web-bad","queue_type":"web_collab_invitation","created_date":"soon"},)"
		R"({"notification_guid":"web-1","queue_type":"web_collab_invitation","created_date":")" + HoursAgo(1) + R"("},)"
		R"({"notification_guid":"msg-old","queue_type":"message","created_date":")" + HoursAgo(24 * 365) + R"("}]})";
	// Of five notifications three remain. inv-25 is too old, and web-bad is an invitation whose
	// date does not read, so it is dropped as well. msg-old is a year old but no invitation, and
	// the limit does not apply to it.
	Service.SetAnswer("GET", "/notification/display", 200, Answer);
	FCapture Capture;
	auto Cmd = Make<FGetNotificationsCommand>(Capture);
	Cmd->OnSuccess.BindLambda([&Capture](const TArray<TSharedPtr<FNotificationItem>>& A) {
		Capture.Ok(List(A, [](const TSharedPtr<FNotificationItem>& N) { return T(N->notification_guid) + ":" + std::to_string(int(N->Kind)); }));
	});
	M().GetNotifications(Cmd);
	ASSERT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
	EXPECT_EQ(Capture.Output, "inv-23:3,web-1:3,msg-old:0");
}

TEST_F(RestCommands, ItemsAreCreatedAfterTheirOwnCatalogsThatAreNotYetInTheCloud)
{
	// Owns the local database for this test; Db is just a borrowed pointer into it, so Local has
	// to stay in scope until the end.
	const FScopedDatabase Local("rest-parents");
	FVornicDatabaseManager* Db = Local.Db;
	ASSERT_TRUE(Db->IsDBInitialized());
	TSharedPtr<FUserInfo> User = MakeShared<FUserInfo>();
	User->Guid = TEXT("u1");
	User->Name = TEXT("U");
	ASSERT_TRUE(Db->AddUser(User));
	// Stores a record and returns it for later use. Each one is marked as donated, so a
	// "donate":false in a request below can only come from the command and not from the record.
	auto Add = [Db](const TCHAR* Guid, EModelCategory Category, int32 Type, int32 Status) {
		TSharedPtr<FVRPackageMetaData> Record = Meta(Guid, Type, Category);
		Record->Title = Guid;
		Record->Status = Status;
		Record->bIsDonated = true;
		EXPECT_TRUE(Db->AddVRItem(Record, false));
		return Record;
	};
	const int32 Cloud = int32(EModelStatus::eCLOUD);
	// Status 0 stands for a record that is not in the cloud yet. Together the four records cover
	// the combinations that matter: the item itself, an own catalog that is missing there, an own
	// one that is present, and a shared one that is missing.
	TSharedPtr<FVRPackageMetaData> Item = Add(TEXT("it-1"), EModelCategory::eUSER, 2, 0);
	Add(TEXT("cat-new"), EModelCategory::eUSER, 1, 0);
	Add(TEXT("cat-cloud"), EModelCategory::eUSER, 1, Cloud);
	Add(TEXT("cat-shared"), EModelCategory::eSHARED, 1, 0);
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("it-1"), {TEXT("cat-cloud"), TEXT("cat-new"), TEXT("cat-shared")}));
	// A loop in the local links: the new catalog lies inside the item.
	ASSERT_TRUE(Db->AddItemCatalogs(TEXT("cat-new"), {TEXT("it-1")}));
	// The table's AddContent row sends has_360 and has_vr as false. Here this stored entry is what
	// the two true flags in the item's body are read from.
	ASSERT_TRUE(Db->Update_Item_Has_360sim(TEXT("it-1"), TEXT("SM")));

	FCapture Created;
	auto Create = Make<FAddContentCommand>(Created);
	Create->MetaData = Item;
	Create->OnSuccess.BindLambda([&Created](TSharedPtr<FVRPackageMetaData> R) { Created.Ok(T(R->Guid)); });
	M().AddContent(Create);
	// The success belongs to the item, while the catalog is created by a request of its own, so
	// the wait asks for both. The pumping that follows would reveal a third request, for instance
	// from following the loop back to the item.
	ASSERT_TRUE(PumpUntil([&] { return Created.Successes + Created.Failures > 0 && Service.Requests().size() >= 2; }));
	PumpFor(0.05);
	// The two requests may reach the service in either order: each is found by the guid it names.
	auto BodyOf = [this](const std::string& Target, const std::string& Guid) {
		// Searches the recorded requests for the one whose body names the guid under the "guid"
		// key itself; a guid that appears just in a list of catalogs does not match.
		for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
		{
			if (Request.Target == Target && Request.Body.find("\"guid\":\"" + Guid + "\"") != std::string::npos)
			{
				return Request.Body;
			}
		}
		// A text that none of the searches below can match, so a missing request fails the
		// expectation and is printed as the reason.
		return std::string("(none)");
	};
	// One request for the item and one for cat-new. The catalog already in the cloud and the
	// shared one are not created, and the loop in the links adds nothing.
	EXPECT_EQ(Service.Requests().size(), 2u);
	// Only the user's own catalog that is not in the cloud is created, and not as donated.
	const std::string Parent = BodyOf("/content/create", "cat-new");
	EXPECT_NE(Parent.find(R"("content_type":"catalog","donate":false)"), std::string::npos) << Parent;
	// The loop is still visible in the data: the new catalog names the item as its own catalog,
	// although the item is not sent a second time for it.
	EXPECT_NE(Parent.find(R"("catalogs_guids":["it-1"])"), std::string::npos) << Parent;
	const std::string Own = BodyOf("/content/create", "it-1");
	// The item lists all three linked catalogs, whether or not they were created just now.
	EXPECT_NE(Own.find(R"("catalogs_guids":["cat-cloud","cat-new","cat-shared"])"), std::string::npos) << Own;
	EXPECT_NE(Own.find(R"("has_360":true,"has_vr":true)"), std::string::npos) << Own;

	// A change of membership creates every named catalog not yet in the cloud, shared ones too.
	Service.ClearRequests();
	FCapture Modified;
	auto Modify = Make<FModifyContentCommand>(Modified);
	Modify->MetaData = Item;
	// The links come from the command this time, not from the database. One catalog is missing in
	// the cloud and one is there, so one creation is expected beside the change itself.
	Modify->CatalogGuids = {TEXT("cat-shared"), TEXT("cat-cloud")};
	Modify->OnSuccess.BindLambda([&Modified](TSharedPtr<FVRPackageMetaData> R) { Modified.Ok(T(R->Guid)); });
	M().ModifyContent(Modify);
	ASSERT_TRUE(PumpUntil([&] { return Modified.Successes + Modified.Failures > 0 && Service.Requests().size() >= 2; }));
	PumpFor(0.05);
	EXPECT_EQ(Service.Requests().size(), 2u);
	const std::string Shared = BodyOf("/content/create", "cat-shared");
	// In contrast to the creation above, the stored donation flag is kept here.
	EXPECT_NE(Shared.find(R"("donate":true)"), std::string::npos) << Shared;
}

TEST_F(RestCommands, TheLinkChecksKeyIsASettingWhoseDefaultIsATextOf120LettersAndDigits)
{
	const FString Default = FVornicRestManager::GetCanDownloadSecretKey();
	EXPECT_EQ(Default.Len(), 120);
	// Looks for the last character that is not a letter or digit; INDEX_NONE means that there is
	// none.
	EXPECT_EQ(Default.FindLastCharByPredicate([](TCHAR Ch) { return !FChar::IsAlnum(Ch); }), INDEX_NONE);
	// The config system may not have been started in a test program, and the settings below cannot
	// be written without it.
	if (!GConfig)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	GConfig->SetString(TEXT("VornicRest"), TEXT("CanDownloadSecretKey"), TEXT("SharedWithTheService42"), GEngineIni);
	// The key is read anew on each call, so a changed setting takes effect without restarting
	// anything.
	EXPECT_EQ(FVornicRestManager::GetCanDownloadSecretKey(), TEXT("SharedWithTheService42"));
	GConfig->SetString(TEXT("VornicRest"), TEXT("CanDownloadSecretKey"), TEXT(""), GEngineIni);
	EXPECT_EQ(FVornicRestManager::GetCanDownloadSecretKey(), Default);
}

TEST_F(RestCommands, AiKeyReadFailsWithItsOwnCodeWhenNoKeyIsStored)
{
	// An empty list, a value that is not a list and a missing one all fail with the same code. An
	// entry with just a key is enough for a success, with the two other values delivered empty.
	const std::pair<std::string, std::string> Cases[] = {
		{R"({"status":true,"user_api_keys":[]})", "!E_000002"},
		{R"({"status":true,"user_api_keys":"k"})", "!E_000002"},
		{R"({"status":true})", "!E_000002"},
		{R"({"status":true,"user_api_keys":[{"api_key":"k-9"}]})", "k-9||"},
	};
	for (const auto& [Answer, Expected] : Cases)
	{
		SCOPED_TRACE(Answer);
		Service.SetAnswer("GET", "/api/key/display", 200, Answer);
		FCapture Capture;
		auto Cmd = Make<FGetAiApiKeyCommand>(Capture);
		Cmd->OnSuccess.BindLambda([&Capture](const FString& A, const FString& B, const FString& C2) { Capture.Ok(Join(A, B, C2)); });
		M().GetAiApiKey(Cmd);
		ASSERT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		EXPECT_EQ(Capture.Successes ? Capture.Output : "!" + Capture.Failure, Expected);
	}
}

TEST_F(RestCommands, ContactCreationNamesItsSourceFromTheStoredUser)
{
	const FScopedDatabase Local("rest-source");
	FVornicDatabaseManager* Db = Local.Db;
	ASSERT_TRUE(Db->IsDBInitialized());
	// Adds a contact and returns the "source" header that went out, or a marker in parentheses
	// when there was no header or not exactly one request. It is called three times while the
	// stored user changes, and clears the requests first so that each call sees its own.
	auto SentSource = [this]() {
		Service.ClearRequests();
		FCapture Capture;
		auto Cmd = MakeString<FAddContactCommand>(Capture);
		M().AddContact(Cmd);
		EXPECT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		const auto Requests = Service.Requests();
		// Checked by hand because a fatal assertion cannot be used in a lambda that returns a
		// value, and the first element is read right after.
		if (Requests.size() != 1u)
		{
			return std::string("(no request)");
		}
		EXPECT_EQ(Requests[0].Body, R"({"emails":[]})");
		return Requests[0].HasHeader("source") ? Requests[0].Header("source") : std::string("(none)");
	};
	// Without a stored user the request goes without the header.
	EXPECT_EQ(SentSource(), "(none)");
	TSharedPtr<FUserInfo> User = MakeShared<FUserInfo>();
	User->Guid = TEXT("u-src");
	User->Name = TEXT("U");
	ASSERT_TRUE(Db->AddUser(User));
	EXPECT_EQ(SentSource(), "RIZiziri");
	// Gives the stored user an organisation. This alone changes the header from the usual client
	// name to the other value, so the source is derived from the database at sending time.
	ASSERT_TRUE(Db->SetUserOrg(TEXT("org-7")));
	EXPECT_EQ(SentSource(), "DEZ");
}

TEST_F(RestCommands, ChatCredentialsNeedABooleanStatusAndFallBackToTheMessage)
{
	// The text "true" and the number 1 do not count as success. These two answers have no code, so
	// the message is reported; where both are present, as in the third answer, the code wins.
	const std::pair<std::string, std::string> Cases[] = {
		{R"({"status":"true","jabber_user":"j","message":"not a flag"})", "!not a flag"},
		{R"({"status":1,"jabber_user":"j","message":"a number"})", "!a number"},
		{R"({"status":false,"status_code":"E_1","message":"m"})", "!E_1"},
		{R"({"status":true,"jabber_user":"j","jabber_password":"p"})", "j|p"},
	};
	for (const auto& [Answer, Expected] : Cases)
	{
		SCOPED_TRACE(Answer);
		Service.SetAnswer("GET", "/user/jabber/credentials", 200, Answer);
		FCapture Capture;
		auto Cmd = Make<FJabberCredentialsCommand>(Capture);
		Cmd->OnSuccess.BindLambda([&Capture](const FString& A, const FString& B) { Capture.Ok(Join(A, B)); });
		M().GetJabberCredentials(Cmd);
		ASSERT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		EXPECT_EQ(Capture.Successes ? Capture.Output : "!" + Capture.Failure, Expected);
	}
}

TEST_F(RestCommands, AnItemReadByItsIdRecordsItsThumbnailUnlessItIsAPlaceholder)
{
	const FScopedDatabase Local("rest-item-thumb");
	FVornicDatabaseManager* Db = Local.Db;
	ASSERT_TRUE(Db->IsDBInitialized());
	// Serves an item with the given guid and thumbnail address, reads it through GetContent and
	// returns the image id of the delivered record. The guid is part of the path, so each call
	// registers its own answer.
	auto Read = [this](const std::string& Guid, const std::string& Thumbnail) {
		Service.SetAnswer("GET", "/item/display/" + Guid, 200, R"({"status":true,"data":{"guid":")" + Guid + R"(","thumbnail":")" + Thumbnail + R"("}})");
		FCapture Capture;
		auto Cmd = Make<FGetContentCommand>(Capture);
		Cmd->ContentGuid = ToF(Guid);
		Cmd->OnSuccess.BindLambda([&Capture](TSharedPtr<FVRPackageMetaData> R) { Capture.Ok(T(R->ImageID)); });
		M().GetContent(Cmd);
		EXPECT_TRUE(PumpUntil([&] { return Capture.Successes + Capture.Failures > 0; }));
		return Capture.Output;
	};
	// The image id is the last path segment without its extension: ".../p/abc.png" gives "abc".
	EXPECT_EQ(Read("g-7", "https://cdn/p/abc.png"), "abc");
	FString Type, Url;
	int32 Size = 0;
	// Stops the test when there is no entry, because the type and address compared next are filled
	// in by this call.
	ASSERT_TRUE(Db->GetThumb(TEXT("abc"), Type, Url, Size));
	EXPECT_EQ(T(Type), "png");
	EXPECT_EQ(T(Url), "https://cdn/p/abc.png");

	EXPECT_EQ(Read("g-8", "https://cdn/p/default_catalog.jpg"), "");
	// The placeholder must leave no trace in the database either; an empty id on the delivered
	// record alone would not show that.
	EXPECT_FALSE(Db->GetThumb(TEXT("default_catalog"), Type, Url, Size));
}
