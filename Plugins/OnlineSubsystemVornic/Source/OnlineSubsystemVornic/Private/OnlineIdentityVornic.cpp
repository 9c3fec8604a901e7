/*
 * Signs users in to and out of the Vornic service and holds the one signed-in identity with its
 * account, tokens and chat credentials. An ordinary sign-in becomes a chain of tasks on the
 * subsystem's queue: login, user data, chat login, then a step that lowers the count of sign-ins
 * under way. The chain carries its own record and a serial number, because the identity's fields
 * may change before its tasks run. A key sign-in with a question leaves the identity alone until
 * the answer is yes. The code also restores a remembered sign-in from the local database and
 * rebuilds a lost chat connection with growing delays.
 */
#include "OnlineIdentityVornic.h"

#include "HAL/FileManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineIdentityAsyncTasksVornic.h"
#include "OnlineSubsystemVornic.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
#include "VornicXMPPManager.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogOnlineIdentityVornic, Log, All);

namespace
{
	// Seconds to wait before a chat reconnect attempt. FinishReconnectAttempt doubles the wait
	// after a failure that is not a refused login, up to the maximum: 5, 10, 20, 40, 60, 60.
	constexpr double FirstReconnectDelay = 5.0;
	constexpr double MaxReconnectDelay = 60.0;
	const TCHAR* const DefaultPairLoginPassword = TEXT("PairedLogin");

	// Accepts 32 to 256 printable ASCII characters without spaces. A key made below has 64 and
	// passes; an empty file or one cut short under 32 characters does not.
	bool IsKeyText(const std::string& Text)
	{
		if (Text.size() < 32 || Text.size() > 256)
		{
			return false;
		}
		for (const char C : Text)
		{
			// Bytes above 0x7f fail whether char is signed or not: as negative numbers they are
			// below 0x21, as positive ones above 0x7e.
			if (C < 0x21 || C > 0x7e)
			{
				return false;
			}
		}
		return true;
	}

	// Reads this installation's key, or makes one: 64 random hexadecimal digits in a file of mode
	// 0600, in a folder of mode 0700, written whole (a temporary file renamed) or not at all.
	FString LoadOrMakeInstallKey()
	{
		const FString Folder = FVornicPathsManager::Get()->GetDataDirectory();
		const std::string FolderPath(TCHAR_TO_UTF8(*Folder));
		const std::string Path = FolderPath + (FolderPath.empty() || FolderPath.back() == '/' ? "" : "/") + "online.key";
		{
			// With O_NOFOLLOW a symbolic link in the file's place fails to open, which leads to a
			// new key just as a missing file does. O_CLOEXEC keeps the descriptor out of programs
			// started meanwhile.
			const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
			if (Fd >= 0)
			{
				char Buffer[257];
				const ssize_t Read = ::read(Fd, Buffer, sizeof(Buffer) - 1);
				::close(Fd);
				// The length is passed explicitly, so the buffer needs no terminating zero. A
				// failed or empty read gives an empty text, which IsKeyText refuses.
				std::string Text = Read > 0 ? std::string(Buffer, static_cast<size_t>(Read)) : std::string();
				// A line break at the end of the file is not part of the key.
				while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r'))
				{
					Text.pop_back();
				}
				if (IsKeyText(Text))
				{
					return FString(UTF8_TO_TCHAR(Text.c_str()));
				}
				UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("The installation key file is not usable; a new key is made (remembered sign-ins are forgotten)"));
			}
		}
		// Two GUIDs of 32 digits each give the 64 characters.
		const std::string Key(TCHAR_TO_UTF8(*(FGuid::NewGuid().ToString(EGuidFormats::Digits) + FGuid::NewGuid().ToString(EGuidFormats::Digits))));
		// The data folder is this user's alone; the folders made above it keep the ordinary mode.
		IFileManager::Get().MakePrivateDirectory(*Folder, true);
		const TArrayView<const uint8> Bytes(reinterpret_cast<const uint8*>(Key.data()), static_cast<int32>(Key.size()));
		// A failure to store is not fatal: the key is still returned and serves this run, but the
		// next run finds no such file and makes another key.
		if (!FFileHelper::SaveArrayToFile(Bytes, UTF8_TO_TCHAR(Path.c_str()), &IFileManager::Get(), FILEWRITE_OwnerOnly))
		{
			UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("The installation key could not be stored in %s (error %d); sign-ins are not remembered"), *Folder, errno);
		}
		return FString(UTF8_TO_TCHAR(Key.c_str()));
	}
}

// ---- ids and accounts ----

FName FUniqueNetIdVornic::TypeName()
{
	static const FName Name(TEXT("Vornic"));
	return Name;
}

// Works without user info too: the names and the email are then empty and user_id is "-1".
FUserOnlineAccountVornic::FUserOnlineAccountVornic(const FString& InUserGuid, const TSharedPtr<FUserInfo>& InUserInfo)
	: UserId(FUniqueNetIdVornic::Create(InUserGuid)), UserInfo(InUserInfo)
{
	const FString Name = UserInfo ? UserInfo->Name : FString();
	UserAttributes.Add(TEXT("id"), UserId->ToString());
	for (const TCHAR* Key : {TEXT("realName"), TEXT("displayName"), TEXT("prefDisplayName"), TEXT("alias")})
	{
		UserAttributes.Add(Key, Name);
	}
	UserAttributes.Add(TEXT("email"), UserInfo ? UserInfo->Email : FString());
	UserAttributes.Add(TEXT("user_id"), FString::Printf(TEXT("%d"), UserInfo ? UserInfo->UserId : -1));
}

FString FUserOnlineAccountVornic::GetRealName() const
{
	return UserInfo ? UserInfo->Name : FString();
}

FString FUserOnlineAccountVornic::GetDisplayName(const FString& /*Platform*/) const
{
	return GetRealName();
}

// Leaves OutAttrValue untouched when the attribute is missing, so callers must look at the result
// first.
bool FUserOnlineAccountVornic::GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const
{
	if (const FString* Found = UserAttributes.Find(AttrName))
	{
		OutAttrValue = *Found;
		return true;
	}
	return false;
}

// The authentication data has a map of its own; a name found here need not be a user attribute,
// nor the other way round.
bool FUserOnlineAccountVornic::GetAuthAttribute(const FString& AttrName, FString& OutAttrValue) const
{
	if (const FString* Found = AdditionalAuthData.Find(AttrName))
	{
		OutAttrValue = *Found;
		return true;
	}
	return false;
}

// Returns true only if the stored value was changed. Case is ignored in the comparison: setting
// "abc" over "ABC" keeps "ABC" and returns false.
bool FUserOnlineAccountVornic::SetUserAttribute(const FString& AttrName, const FString& AttrValue)
{
	const FString* Found = UserAttributes.Find(AttrName);
	if (Found == nullptr || !Found->Equals(AttrValue, ESearchCase::IgnoreCase))
	{
		UserAttributes.Add(AttrName, AttrValue);
		return true;
	}
	return false;
}

// ---- the identity ----

FOnlineIdentityVornic::FOnlineIdentityVornic(FOnlineSubsystemVornic* InSubsystem) : Subsystem(InSubsystem)
{
	// Besides setting the first values, this clears the access token of the shared rest API, so
	// creating an identity drops a token set there before.
	Reset();
}

FString FOnlineIdentityVornic::GetRememberedPasswordKey()
{
	static std::mutex Mutex;
	static FString Cached;
	static FString CachedFolder;
	// The lock is held while the key is read or made. Otherwise two threads could each make a key
	// and one would replace the other's file, leaving the first with a key that is stored nowhere.
	std::lock_guard<std::mutex> Guard(Mutex);
	// Kept per data folder: tests and branded builds may change it.
	const FString Folder = FVornicPathsManager::Get()->GetDataDirectory();
	if (Cached.IsEmpty() || CachedFolder != Folder)
	{
		Cached = LoadOrMakeInstallKey();
		CachedFolder = Folder;
	}
	return Cached;
}

// A value in the engine ini wins; a missing or empty one gives the default, so the result is never
// empty.
FString FOnlineIdentityVornic::GetPairLoginPassword()
{
	FString Value;
	if (GConfig != nullptr && GConfig->GetString(TEXT("OnlineSubsystemVornic"), TEXT("PairLoginPassword"), Value, GEngineIni) && !Value.IsEmpty())
	{
		return Value;
	}
	return DefaultPairLoginPassword;
}

// Brings the identity back to the signed-out state. The serial numbers and SignInsUnderWay are
// left as they are, since tasks still in the queue go on using them.
void FOnlineIdentityVornic::Reset()
{
	FVornicRestAPI::Get().SetAccessToken(FString());
	ReconnectDelay = FirstReconnectDelay;
	bXmppPasswordRefreshed = false;
	bStopXmppReconnect = false;
	bIsPairedDevice = false;
	bKeepMeSignedIn = false;
	bIsKeyLogin = false;
	RememberedPassword.Empty();
	UserGuid.Empty();
	AccessToken.Empty();
	XmppUser.Empty();
	XmppPassword.Empty();
	UserId.Reset();
	UserAccount.Reset();
}

bool FOnlineIdentityVornic::Login(int32 LocalUserNum, const FOnlineAccountCredentials& AccountCredentials)
{
	return StartLogin(LocalUserNum, AccountCredentials, nullptr, ++LastSignIn);
}

// ReportedSignIn names the sign-in only while the delegates run. For example, while 7 is reported
// a listener starts 8 with an empty id: 8 fails and is reported inside, then 7 stands again for
// the listeners that follow.
void FOnlineIdentityVornic::ReportSignIn(uint32 Serial, bool bSuccess, const FUniqueNetId& InUserId, const FString& Error)
{
	// A listener may start a sign-in that reports at once: the outer report's number comes back after.
	const uint32 Outer = ReportedSignIn;
	ReportedSignIn = Serial;
	TriggerOnLoginCompleteDelegates(0, bSuccess, InUserId, Error);
	ReportedSignIn = Outer;
}

// Returns false only for an empty id, which is reported at once. True means that the sign-in was
// queued and that its outcome comes later, under the same serial.
bool FOnlineIdentityVornic::StartLogin(int32 LocalUserNum, const FOnlineAccountCredentials& AccountCredentials, FConfirmKeyAccount Confirm, uint32 Serial)
{
	// The question is asked only for the key type, matched with its exact case; with another type
	// a given Confirm is ignored.
	const bool bAsks = Confirm.IsSet() && AccountCredentials.Type.Equals(TEXT("Vornic-Key"), ESearchCase::CaseSensitive);
	// An asked sign-in must not change the identity before the yes, so the flag is left alone for
	// it.
	if (!bAsks)
	{
		bIsPairedDevice = false;
	}
	if (AccountCredentials.Id.IsEmpty())
	{
		ReportSignIn(Serial, false, FUniqueNetIdVornic(), FString(TEXT("Invalid Account Credentials")));
		return false;
	}
	if (bAsks)
	{
		StartAskedKeyLogin(AccountCredentials.Id, MoveTemp(Confirm), Serial);
		return true;
	}
	// A new sign-in starts with fresh reconnect state: failures of the last session neither
	// lengthen its wait nor stop its attempts.
	ReconnectDelay = FirstReconnectDelay;
	bXmppPasswordRefreshed = false;
	bStopXmppReconnect = false;

	if (UserId.IsValid())
	{
		// The signed-in user signs out first; the login runs once that is done.
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLogout(Subsystem));
		Subsystem->QueueAsyncTask(MakeGenericCallableTask([this, LocalUserNum, AccountCredentials, Serial]()
		{
			// A user who is still there after the logout ends this sign-in with a failure. Calling
			// StartLogin in that case would queue another logout and this step again, possibly
			// without end.
			if (UserId.IsValid())
			{
				ReportSignIn(Serial, false, FUniqueNetIdVornic(), FString(TEXT("Already logged in")));
				return;
			}
			// The serial is passed on, so the caller's one request stays one sign-in, although
			// StartLogin runs twice.
			StartLogin(LocalUserNum, AccountCredentials, nullptr, Serial);
		}));
		return true;
	}

	// UserId tells nothing of a sign-in that is still waiting in the queue; the count does.
	if (SignInsUnderWay > 0)
	{
		// Another sign-in is under way: whoever it signs in signs out first when this one's turn
		// comes, so that this one's login, record and chat are never mixed with that account's.
		Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLogout(Subsystem, nullptr, nullptr, true));
	}
	const FString& Type = AccountCredentials.Type;
	bIsKeyLogin = Type.Equals(TEXT("Vornic-Key"), ESearchCase::CaseSensitive);
	// AutoLogin decrypts the stored password with this same key, so both places must take it from
	// GetRememberedPasswordKey.
	const FString PassPhrase = GetRememberedPasswordKey();
	FOnlineAsyncTaskVornicLoginBase* LoginTask = nullptr;
	if (Type.Equals(TEXT("Vornic-Pair"), ESearchCase::CaseSensitive))
	{
		RememberedPassword = FOnlineSubsystemVornicUtils::Encrypt(AccountCredentials.Token, PassPhrase);
		bIsPairedDevice = true;
		bKeepMeSignedIn = true;
		LoginTask = new FOnlineAsyncTaskVornicSharingPairLogin(Subsystem, AccountCredentials.Id);
	}
	else if (Type.Contains(TEXT("Guest"), ESearchCase::IgnoreCase))
	{
		FString Link;
		FString Email;
		// A guest's token holds a link and an email, parted at the first comma: "room1,mail" gives
		// the link "room1" and the email "mail". Without a comma both stay empty and the login
		// still goes ahead.
		if (!AccountCredentials.Token.Split(TEXT(","), &Link, &Email))
		{
			Link.Empty();
			Email.Empty();
		}
		LoginTask = new FOnlineAsyncTaskVornicSharingGuestLogin(Subsystem, AccountCredentials.Id, Email, Link);
	}
	else if (bIsKeyLogin)
	{
		LoginTask = new FOnlineAsyncTaskVornicKeyLogin(Subsystem, AccountCredentials.Id);
	}
	else
	{
		// Only this type keeps the encrypted password for a later automatic sign-in; a plain login
		// clears what an earlier one left.
		if (Type.Contains(TEXT("KeepMe"), ESearchCase::IgnoreCase))
		{
			RememberedPassword = FOnlineSubsystemVornicUtils::Encrypt(AccountCredentials.Token, PassPhrase);
			bKeepMeSignedIn = true;
		}
		else
		{
			RememberedPassword.Empty();
			bKeepMeSignedIn = false;
		}
		LoginTask = new FOnlineAsyncTaskVornicSharingNormalLogin(Subsystem, AccountCredentials.Id, AccountCredentials.Token);
	}
	// This sign-in's own record, which its tasks read (the fields above may change with the next
	// sign-in before these tasks run).
	const TSharedRef<FVornicSignIn> SignIn = MakeShared<FVornicSignIn>();
	SignIn->Serial = Serial;
	SignIn->bIsKeyLogin = bIsKeyLogin;
	SignIn->bIsPairedDevice = bIsPairedDevice;
	SignIn->bKeepMeSignedIn = bKeepMeSignedIn;
	SignIn->RememberedPassword = RememberedPassword;
	LoginTask->SignIn = SignIn;
	// The order matters: the login answers first, the user data are read for the account it found,
	// and the chat login follows. The end step goes last, so the sign-in counts as under way until
	// then.
	Subsystem->QueueAsyncTask(LoginTask);
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicGetUserData(Subsystem, SignIn));
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicXMPPLogin(Subsystem, false, nullptr, Serial));
	QueueSignInEnd();
	return true;
}

// The count rises at once but falls from within the queue. In between, StartLogin sees a sign-in
// under way and puts a logout before the next one.
void FOnlineIdentityVornic::QueueSignInEnd()
{
	++SignInsUnderWay;
	QueueSignInEndOfCounted();
}

// For a sign-in that is already counted. StartAskedKeyLogin counts at its start, so using
// QueueSignInEnd after the yes would count it twice and the number would never return to zero.
void FOnlineIdentityVornic::QueueSignInEndOfCounted()
{
	Subsystem->QueueAsyncTask(MakeGenericCallableTask([this]() { --SignInsUnderWay; }));
}

void FOnlineIdentityVornic::StartAskedKeyLogin(const FString& Key, FConfirmKeyAccount Confirm, uint32 Serial)
{
	// Nothing of the identity changes before the yes, whoever is signed in: the key's login answer
	// and the account's record are this sign-in's own until then. The question is asked once they
	// are read, outside the serial queue: what is queued after (another sign-in, a sign-out) runs
	// while it is open. After a yes the sign-in's last steps are queued: the user signed in then
	// signs out, and the sign-in becomes the identity's; after a no, or a failure, it is as if it
	// never started (its failure is reported).
	const TSharedRef<FVornicSignIn> SignIn = MakeShared<FVornicSignIn>();
	SignIn->Serial = Serial;
	SignIn->bIsKeyLogin = true;
	SignIn->Confirm = MoveTemp(Confirm);
	SignIn->bUnconfirmed = true;
	FOnlineAsyncTaskVornicKeyLogin* LoginTask = new FOnlineAsyncTaskVornicKeyLogin(Subsystem, Key);
	LoginTask->SignIn = SignIn;
	// Lowered again in one of three places: AskAboutKeyAccount when there is nothing to ask,
	// AnswerAboutKeyAccount on a no, or the queued end step after a yes.
	++SignInsUnderWay;
	Subsystem->QueueAsyncTask(LoginTask);
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicGetUserData(Subsystem, SignIn));
	Subsystem->QueueAsyncTask(MakeGenericCallableTask([this, SignIn]() { AskAboutKeyAccount(SignIn); }));
}

void FOnlineIdentityVornic::AskAboutKeyAccount(const TSharedRef<FVornicSignIn>& SignIn)
{
	// The callback is taken out of the record because the answer below keeps the record alive. If
	// the record still held the callback, and the callback's owner held the answer, they could
	// keep one another alive.
	const FConfirmKeyAccount Confirm = MoveTemp(SignIn->Confirm);
	SignIn->Confirm.Reset();
	if (!SignIn->Record.IsValid() || !Confirm)
	{
		// The key's login or its record failed, and that failure is reported: nothing to ask.
		--SignInsUnderWay;
		return;
	}
	// The answer may come much later, or while Confirm is still running; it goes through the
	// lifetime guard because this identity may be gone by then.
	Confirm(*SignIn->Record, Life.GuardAlive(this, [SignIn](FOnlineIdentityVornic* Self, bool bYes) { Self->AnswerAboutKeyAccount(SignIn, bYes); }));
}

void FOnlineIdentityVornic::AnswerAboutKeyAccount(const TSharedRef<FVornicSignIn>& SignIn, bool bYes)
{
	// Only the first answer counts. A second one would lower the count twice or queue the last
	// steps again.
	if (SignIn->bAnswered)
	{
		return;
	}
	SignIn->bAnswered = true;
	if (!bYes)
	{
		SignIn->Record.Reset();
		// Lowered before the report: a listener that starts another login from it would otherwise
		// find this declined one still under way and queue a needless logout.
		--SignInsUnderWay;
		const FString Declined = TEXT("The sign-in with the link's key was declined");
		UE_LOG(LogOnlineIdentityVornic, Log, TEXT("%s"), *Declined);
		ReportSignIn(SignIn->Serial, false, FUniqueNetIdVornic(), Declined);
		return;
	}
	SignIn->bYes = true;
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLogout(Subsystem, SignIn));
	Subsystem->QueueAsyncTask(MakeGenericCallableTask([this, SignIn]()
	{
		// The flag is read when this step runs, not when it is queued, since the logout before it
		// holds the same record.
		if (SignIn->bYes)
		{
			// StartLogin makes the same resets at its start. Here they wait for this step, because
			// until the logout these fields belong to the user who was signed in.
			ReconnectDelay = FirstReconnectDelay;
			bXmppPasswordRefreshed = false;
			bStopXmppReconnect = false;
			FOnlineAsyncTaskVornicGetUserData::KeepSignIn(*this, *SignIn);
		}
	}));
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicXMPPLogin(Subsystem, false, SignIn, SignIn->Serial));
	QueueSignInEndOfCounted();
}

// The key is passed as both id and token; the key login reads the id.
bool FOnlineIdentityVornic::KeyLoginOnceConfirmed(int32 LocalUserNum, const FString& Key, FConfirmKeyAccount Confirm)
{
	return StartLogin(LocalUserNum, FOnlineAccountCredentials(TEXT("Vornic-Key"), Key, Key), MoveTemp(Confirm), ++LastSignIn);
}

bool FOnlineIdentityVornic::Logout(int32 /*LocalUserNum*/)
{
	// The logout of the session there is now (none when nobody is signed in): one that a sign-in
	// completing before the logout runs begins stays.
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicLogout(Subsystem, nullptr, UserId, false, true));
	// True says that the logout is queued, not that it has happened.
	return true;
}

// True means that the outcome is reported under this call's number. False means that nothing was
// started; an unreadable row and a changed device are reported as well, the other cases are
// silent.
bool FOnlineIdentityVornic::AutoLogin(int32 /*LocalUserNum*/)
{
	// One sign-in, whichever way it ends: its number is taken before its first report.
	const uint32 Serial = ++LastSignIn;
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Guid;
	if (Database == nullptr || !Database->GetActiveUser(Guid, false))
	{
		return false;
	}
	TSharedPtr<FUserInfo> Row = MakeShared<FUserInfo>();
	if (!Database->GetUserInfo(Guid, Row))
	{
		ReportSignIn(Serial, false, FUniqueNetIdVornic(), FString(TEXT("Unable to read User Info, Log In Again!")));
		Logout(0);
		return false;
	}
	// The row belongs to the device that stored it, so a database copied to another device does
	// not sign in there.
	if (!Row->DeviceId.Equals(FVornicHardwareManager::GetDeviceUniqueId(), ESearchCase::IgnoreCase))
	{
		ReportSignIn(Serial, false, FUniqueNetIdVornic(), FString(TEXT("Device Identity Changed, Log In Again!")));
		Logout(0);
		return false;
	}
	const FString Password = FOnlineSubsystemVornicUtils::Decrypt(Row->Password, GetRememberedPasswordKey());
	const bool bPaired = Row->IsPaired != 0;
	// An ordinary row without a usable password cannot sign in and ends in a logout. A paired row
	// needs none, as it goes through the device check.
	if (Password.IsEmpty() && !bPaired)
	{
		Logout(0);
		return false;
	}
	FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const bool bMobileOrHeadset = FVornicHardwareManager::IsAndroid() || FVornicHardwareManager::IsIOS() ||
		(Hardware != nullptr && Hardware->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD);
	if (bPaired && !bMobileOrHeadset)
	{
		// A paired device's row signs in again only where devices are paired to an account by the
		// service's check: here nothing could start.
		return false;
	}
	// Either way the sign-in is this call's, reported under its number.
	if (bPaired)
	{
		CheckIsAccountAlive(Serial);
		return true;
	}
	StartLogin(0, FOnlineAccountCredentials(TEXT("Vornic-KeepMe"), Row->Email, Password), nullptr, Serial);
	return true;
}

// Both the id and the account must be set, and the ids are compared without regard to case;
// otherwise the result is null.
TSharedPtr<FUserOnlineAccount> FOnlineIdentityVornic::GetUserAccount(const FUniqueNetId& InUserId) const
{
	if (UserId.IsValid() && UserAccount.IsValid() && UserId->ToString().Equals(InUserId.ToString(), ESearchCase::IgnoreCase))
	{
		return UserAccount;
	}
	return nullptr;
}

// Gives one entry in every case, and that entry is null while nobody is signed in, so callers must
// test it.
TArray<TSharedPtr<FUserOnlineAccount>> FOnlineIdentityVornic::GetAllUserAccounts() const
{
	TArray<TSharedPtr<FUserOnlineAccount>> Accounts;
	Accounts.Add(UserAccount);
	return Accounts;
}

// There is a single identity, so each local user number gets the same id, or null when signed out.
FUniqueNetIdPtr FOnlineIdentityVornic::GetUniquePlayerId(int32 /*LocalUserNum*/) const
{
	return UserId;
}

// Reads the bytes as TCHAR units up to the first zero or the end, so no terminating zero is
// needed. Bytes that do not fill a unit are ignored: with two-byte units, a Size of 7 reads three.
FUniqueNetIdPtr FOnlineIdentityVornic::CreateUniquePlayerId(uint8* Bytes, int32 Size)
{
	if (Bytes == nullptr || Size <= 0)
	{
		return nullptr;
	}
	FString Text;
	const TCHAR* Units = reinterpret_cast<const TCHAR*>(Bytes);
	for (int32 Index = 0; Index < Size / int32(sizeof(TCHAR)) && Units[Index] != 0; ++Index)
	{
		Text.AppendChar(Units[Index]);
	}
	return FUniqueNetIdVornic::Create(Text);
}

FUniqueNetIdPtr FOnlineIdentityVornic::CreateUniquePlayerId(const FString& Str)
{
	return FUniqueNetIdVornic::Create(Str);
}

// Ends in GetUserAccount, so an id without an account still counts as not logged in.
ELoginStatus::Type FOnlineIdentityVornic::GetLoginStatus(int32 LocalUserNum) const
{
	FUniqueNetIdPtr Id = GetUniquePlayerId(LocalUserNum);
	return Id.IsValid() ? GetLoginStatus(*Id) : ELoginStatus::NotLoggedIn;
}

ELoginStatus::Type FOnlineIdentityVornic::GetLoginStatus(const FUniqueNetId& InUserId) const
{
	return GetUserAccount(InUserId).IsValid() ? ELoginStatus::LoggedIn : ELoginStatus::NotLoggedIn;
}

FString FOnlineIdentityVornic::GetPlayerNickname(int32 /*LocalUserNum*/) const
{
	return UserAccount.IsValid() ? UserAccount->GetDisplayName() : FString(TEXT("VornicUser"));
}

FString FOnlineIdentityVornic::GetPlayerNickname(const FUniqueNetId& /*InUserId*/) const
{
	return GetPlayerNickname(0);
}

FString FOnlineIdentityVornic::GetAuthToken(int32 /*LocalUserNum*/) const
{
	return UserAccount.IsValid() ? UserAccount->GetAccessToken() : FString();
}

void FOnlineIdentityVornic::RevokeAuthToken(const FUniqueNetId& LocalUserId, const FOnRevokeAuthTokenCompleteDelegate& Delegate)
{
	// The delegate runs on the next tick, when the caller's reference may be gone, so the lambda
	// holds an id of its own.
	TSharedRef<const FUniqueNetIdVornic> Id = FUniqueNetIdVornic::Create(LocalUserId);
	Subsystem->ExecuteNextTick([Id, Delegate]()
	{
		FOnlineError Error(EOnlineErrorResult::NotImplemented);
		Error.SetFromErrorCode(TEXT("RevokeAuthToken not implemented"));
		Delegate.ExecuteIfBound(*Id, Error);
	});
}

// Nothing is checked: the delegate is called before this returns, with 0, which means no failures.
void FOnlineIdentityVornic::GetUserPrivilege(const FUniqueNetId& LocalUserId, EUserPrivileges::Type Privilege, const FOnGetUserPrivilegeCompleteDelegate& Delegate)
{
	Delegate.ExecuteIfBound(LocalUserId, Privilege, 0u);
}

FPlatformUserId FOnlineIdentityVornic::GetPlatformUserIdFromUniqueNetId(const FUniqueNetId& UniqueNetId) const
{
	for (int32 LocalUserNum = 0; LocalUserNum < MAX_LOCAL_PLAYERS; ++LocalUserNum)
	{
		FUniqueNetIdPtr Stored = GetUniquePlayerId(LocalUserNum);
		if (Stored.IsValid() && *Stored == UniqueNetId)
		{
			return FPlatformUserId::CreateFromInternalId(0);
		}
	}
	return PLATFORMUSERID_NONE;
}

// Returns false only when nobody is signed in. True says that the attempt was begun; its outcome
// comes through the delegates, and nothing is broadcast if chat turns out to be logged in already.
bool FOnlineIdentityVornic::Reconnect(int32 /*LocalUserNum*/)
{
	if (!UserId.IsValid())
	{
		return false;
	}
	// A paired device first asks the service whether it is still paired. A failure with the
	// connection flag says nothing about the pairing, so chat is tried anyway; only one without it
	// is broadcast as unpaired.
	if (bIsPairedDevice)
	{
		TSharedPtr<FCheckDeviceCommand> Command = MakeShared<FCheckDeviceCommand>();
		Command->identifier = FVornicHardwareManager::GetDeviceUniqueId();
		Command->OnSuccess.BindLambda(Life.GuardAlive(this, [](FOnlineIdentityVornic* Self, const FString&) { Self->ReconnectXMPP(); }));
		Command->OnFailure.BindLambda(Life.GuardAlive(this, [](FOnlineIdentityVornic* Self, const FString&, bool bConnectionFlag)
		{
			if (bConnectionFlag)
			{
				Self->ReconnectXMPP();
			}
			else
			{
				Self->OnDeviceUnpairedDelegates.Broadcast();
			}
		}));
		FVornicRestManager::Get().CheckDevice(Command);
		return true;
	}
	ReconnectXMPP();
	return true;
}

void FOnlineIdentityVornic::ReconnectXMPP()
{
	if (FVornicXMPPManager::Get()->GetLoginStatus().Equals(TEXT("LoggedIn"), ESearchCase::IgnoreCase))
	{
		return;
	}
	// Once set, calls are answered with a failure at once and no attempt is made, until a new
	// sign-in or a reset clears the flag.
	if (bStopXmppReconnect)
	{
		OnXmppReconnectCompleteDelegates.Broadcast(false);
		return;
	}
	// The wait is a task as well, so the login follows it and FinishReconnectAttempt reads the
	// status after the login task is over.
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicDelay(Subsystem, ReconnectDelay));
	Subsystem->QueueAsyncTask(new FOnlineAsyncTaskVornicXMPPLogin(Subsystem, true));
	Subsystem->QueueAsyncTask(MakeGenericCallableTask([this]() { FinishReconnectAttempt(); }));
}

void FOnlineIdentityVornic::FinishReconnectAttempt()
{
	if (FVornicXMPPManager::Get()->GetLoginStatus().Equals(TEXT("LoggedIn"), ESearchCase::IgnoreCase))
	{
		ReconnectDelay = FirstReconnectDelay;
		bXmppPasswordRefreshed = false;
		bStopXmppReconnect = false;
		OnXmppReconnectCompleteDelegates.Broadcast(true);
		return;
	}
	// Waiting longer does not help a refused password, so new credentials are asked for and the
	// delay is not raised.
	if (FVornicXMPPManager::Get()->IsLoginNotAuthorized())
	{
		RefreshXmppPassword();
		return;
	}
	ReconnectDelay = FMath::Min(ReconnectDelay * 2.0, MaxReconnectDelay);
	OnXmppReconnectCompleteDelegates.Broadcast(false);
}

// Allows one refresh between successful logins: if the login is refused again after it,
// reconnecting stops for good rather than going round between refusal and refresh.
void FOnlineIdentityVornic::RefreshXmppPassword()
{
	if (bXmppPasswordRefreshed)
	{
		bStopXmppReconnect = true;
		OnXmppReconnectCompleteDelegates.Broadcast(false);
		return;
	}
	TSharedPtr<FJabberCredentialsCommand> Command = MakeShared<FJabberCredentialsCommand>();
	Command->OnSuccess.BindLambda(Life.GuardAlive(this, [](FOnlineIdentityVornic* Self, const FString& User, const FString& Password)
	{
		Self->bXmppPasswordRefreshed = true;
		// The service gave back the very password that was refused, so another attempt would end
		// the same way.
		if (Password.Equals(Self->XmppPassword, ESearchCase::IgnoreCase))
		{
			Self->bStopXmppReconnect = true;
			Self->OnXmppReconnectCompleteDelegates.Broadcast(false);
			return;
		}
		Self->XmppUser = User;
		Self->XmppPassword = Password;
		Self->ReconnectXMPP();
	}));
	// The refreshed flag stays unset here, so a later refusal may ask for the credentials again.
	Command->OnFailure.BindLambda(Life.GuardAlive(this, [](FOnlineIdentityVornic* Self, const FString&) { Self->OnXmppReconnectCompleteDelegates.Broadcast(false); }));
	FVornicRestManager::Get().GetJabberCredentials(Command);
}

void FOnlineIdentityVornic::CheckIsAccountAlive(uint32 Serial)
{
	TSharedPtr<FCheckDeviceCommand> Command = MakeShared<FCheckDeviceCommand>();
	Command->identifier = FVornicHardwareManager::GetDeviceUniqueId();
	Command->OnSuccess.BindLambda(Life.GuardAlive(this, [Serial](FOnlineIdentityVornic* Self, const FString& Guid) { Self->OnCheckDeviceSuccess(Guid, Serial); }));
	Command->OnFailure.BindLambda(Life.GuardAlive(this, [Serial](FOnlineIdentityVornic* Self, const FString& Error, bool bConnectionFlag)
	{
		Self->OnCheckDeviceFailed(Error, bConnectionFlag, Serial);
	}));
	FVornicRestManager::Get().CheckDevice(Command);
}

void FOnlineIdentityVornic::OnCheckDeviceSuccess(const FString& InUserGuid, uint32 Serial)
{
	const FOnlineAccountCredentials Credentials(TEXT("Vornic-Pair"), InUserGuid, GetPairLoginPassword());
	// Zero means that no automatic sign-in waits for this check; Login then takes a new number.
	// Otherwise the waiting sign-in goes on under its own.
	if (Serial == 0)
	{
		Login(0, Credentials);
		return;
	}
	StartLogin(0, Credentials, nullptr, Serial);
}

void FOnlineIdentityVornic::OnCheckDeviceFailed(const FString& Error, bool bConnectionFlag, uint32 Serial)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Guid;
	if (Database != nullptr && Database->GetLoggedInUser(Guid))
	{
		// When the service was not reached, the user is only made inactive; when it answered with
		// a refusal, the user is signed out.
		if (bConnectionFlag)
		{
			Database->ToggleActiveUser(Guid, false);
		}
		else
		{
			Logout(0);
		}
	}
	if (Serial != 0)
	{
		// The automatic sign-in that waited for the check ends here, told.
		ReportSignIn(Serial, false, FUniqueNetIdVornic(), Error.IsEmpty() ? FString(TEXT("E_000001")) : Error);
	}
}
