// Tick functions, travel addresses, network versions and the failure names.
#include "Engine/EngineBaseTypes.h"

#include "Components/ActorComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Framework/EngineLog.h"
#include "Framework/TickTaskManager.h"
#include "GameFramework/Actor.h"
#include "Misc/CString.h"
#include "Misc/ConfigCacheIni.h"

DEFINE_LOG_CATEGORY(LogEngine);
DEFINE_LOG_CATEGORY(LogWorld);
DEFINE_LOG_CATEGORY(LogActor);
DEFINE_LOG_CATEGORY(LogSpawn);
DEFINE_LOG_CATEGORY(LogLoad);
DEFINE_LOG_CATEGORY(LogNet);
DEFINE_LOG_CATEGORY(LogSubsystemCollection);
DEFINE_LOG_CATEGORY(LogContentRegistry);

// Failure names ---------------------------------------------------------------------------------

const TCHAR* ETravelFailure::ToString(ETravelFailure::Type FailureType)
{
	// There is no default case, so a value outside the list falls out of the switch to the generic
	// text below. Callers always get a printable string, never null.
	switch (FailureType)
	{
	case NoLevel: return TEXT("NoLevel");
	case LoadMapFailure: return TEXT("LoadMapFailure");
	case InvalidURL: return TEXT("InvalidURL");
	case PackageMissing: return TEXT("PackageMissing");
	case PackageVersion: return TEXT("PackageVersion");
	case NoDownload: return TEXT("NoDownload");
	case TravelFailure: return TEXT("TravelFailure");
	case CheatCommands: return TEXT("CheatCommands");
	case PendingNetGameCreateFailure: return TEXT("PendingNetGameCreateFailure");
	case CloudSaveFailure: return TEXT("CloudSaveFailure");
	case ServerTravelFailure: return TEXT("ServerTravelFailure");
	case ClientTravelFailure: return TEXT("ClientTravelFailure");
	}
	return TEXT("Unknown ETravelFailure error occurred.");
}

const TCHAR* ENetworkFailure::ToString(ENetworkFailure::Type FailureType)
{
	switch (FailureType)
	{
	case NetDriverAlreadyExists: return TEXT("NetDriverAlreadyExists");
	case NetDriverCreateFailure: return TEXT("NetDriverCreateFailure");
	case NetDriverListenFailure: return TEXT("NetDriverListenFailure");
	case ConnectionLost: return TEXT("ConnectionLost");
	case ConnectionTimeout: return TEXT("ConnectionTimeout");
	case FailureReceived: return TEXT("FailureReceived");
	case OutdatedClient: return TEXT("OutdatedClient");
	case OutdatedServer: return TEXT("OutdatedServer");
	case PendingConnectionFailure: return TEXT("PendingConnectionFailure");
	case NetGuidMismatch: return TEXT("NetGuidMismatch");
	case NetChecksumMismatch: return TEXT("NetChecksumMismatch");
	}
	return TEXT("Unknown ENetworkFailure error occurred.");
}

// Tick functions --------------------------------------------------------------------------------

FTickFunction::FTickFunction()
	: TickGroup(TG_PrePhysics)
	, EndTickGroup(TG_PrePhysics)
	, bTickEvenWhenPaused(false)
	, bCanEverTick(false)
	, bStartWithTickEnabled(true)
	, bAllowTickOnDedicatedServer(true)
	, bHighPriority(false)
	, bRunOnAnyThread(false)
{
}

// Unregistering comes first, so the world's tick manager no longer holds this pointer while the
// links are taken apart. Both lists are then walked to erase this object from the other side,
// which would otherwise keep a dangling pointer. Each loop edits only the other functions' arrays,
// because AddPrerequisite refuses a link to itself.
FTickFunction::~FTickFunction()
{
	UnRegisterTickFunction();
	for (FTickFunction* Prereq : Prerequisites)
	{
		Prereq->Dependents.Remove(this);
	}
	for (FTickFunction* Dependent : Dependents)
	{
		Dependent->Prerequisites.Remove(this);
	}
}

void FTickFunction::RegisterTickFunction(ULevel* Level)
{
	UWorld* World = Level ? Level->GetWorld() : nullptr;
	// A null level, or one without a world, leaves any current registration untouched. Registering
	// again with the same world does nothing, so the manager is not handed the same function
	// twice.
	if (World == nullptr || RegisteredWorld == World)
	{
		return;
	}
	// When the function moves to another world, the old manager must drop it before
	// RegisteredWorld is overwritten, since that pointer is the only record of where to
	// unregister.
	UnRegisterTickFunction();
	RegisteredWorld = World;
	World->GetTickTaskManager().AddTickFunction(this);
}

void FTickFunction::UnRegisterTickFunction()
{
	if (RegisteredWorld != nullptr)
	{
		RegisteredWorld->GetTickTaskManager().RemoveTickFunction(this);
		RegisteredWorld = nullptr;
	}
}

void FTickFunction::SetTickFunctionEnable(bool bInEnabled)
{
	// Timing is cleared only on the change from disabled to enabled, so time gathered before the
	// pause does not leak into the first new tick. Enabling an already enabled function keeps its
	// interval progress.
	if (bInEnabled && !bEnabled)
	{
		TimeUntilNextTick = 0.f;
		AccumulatedDelta = 0.f;
	}
	bEnabled = bInEnabled;
}

void FTickFunction::AddPrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	(void)TargetObject;
	if (&TargetTickFunction == this || Prerequisites.Contains(&TargetTickFunction))
	{
		return;
	}
	// The link is stored on both sides: this function lists what it waits for, and the target
	// lists who waits for it. The destructor and RemovePrerequisite rely on the two lists
	// matching.
	Prerequisites.Add(&TargetTickFunction);
	TargetTickFunction.Dependents.Add(this);
}

void FTickFunction::RemovePrerequisite(UObject* TargetObject, FTickFunction& TargetTickFunction)
{
	(void)TargetObject;
	if (Prerequisites.Remove(&TargetTickFunction) > 0)
	{
		TargetTickFunction.Dependents.Remove(this);
	}
}

void FActorTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	// The target can be on its way out while its tick function is still registered, so both checks
	// run before each call. The actor's own dilation scales the step: 0.02 s at a dilation of 0.5
	// arrives as 0.01 s.
	if (IsValid(Target) && !Target->IsActorBeingDestroyed())
	{
		Target->TickActor(DeltaTime * Target->CustomTimeDilation, TickType, *this);
	}
}

FString FActorTickFunction::DiagnosticMessage()
{
	return Target ? Target->GetFullName() + TEXT("[TickActor]") : FString(TEXT("[TickActor]"));
}

void FActorComponentTickFunction::ExecuteTick(float DeltaTime, ELevelTick TickType)
{
	if (IsValid(Target) && Target->IsRegistered() && !Target->IsBeingDestroyed())
	{
		AActor* Owner = Target->GetOwner();
		// A component has no dilation of its own here and follows its owner; without an owner,
		// time passes unscaled.
		const float Dilation = Owner ? Owner->CustomTimeDilation : 1.f;
		Target->TickComponent(DeltaTime * Dilation, TickType, this);
	}
}

FString FActorComponentTickFunction::DiagnosticMessage()
{
	return Target ? Target->GetFullName() + TEXT("[TickComponent]") : FString(TEXT("[TickComponent]"));
}

// FURL --------------------------------------------------------------------------------------------

namespace
{
	const TCHAR* const DefaultProtocol = TEXT("unreal");
	constexpr int32 DefaultPort = 7777;

	// Returns an empty string when the config system is not up yet or the key is missing.
	FString ReadDefaultMap()
	{
		FString Map;
		if (GConfig)
		{
			GConfig->GetString(TEXT("/Script/EngineSettings.GameMapsSettings"), TEXT("GameDefaultMap"), Map, GEngineIni);
		}
		// "/Game/Maps/X.X" names the map's package and object; the package is the map.
		int32 Dot = INDEX_NONE;
		if (Map.FindChar(TEXT('.'), Dot))
		{
			Map = Map.Left(Dot);
		}
		return Map;
	}

	// Gives the part before the first '=', or the whole option if it has none: "Name=Bob" yields
	// "Name", "listen" yields "listen". Adding and removing options both compare by this key.
	FString OptionKey(const FString& Option)
	{
		int32 Eq = INDEX_NONE;
		return Option.FindChar(TEXT('='), Eq) ? Option.Left(Eq) : Option;
	}
}

int32 FURL::UrlConfigPort = DefaultPort;

FURL::FURL(const TCHAR* Filename)
	: Protocol(DefaultProtocol)
	, Port(UrlConfigPort)
	, Map(Filename ? FString(Filename) : ReadDefaultMap())
{
}

// Builds the address in layers: defaults first, then what the travel type inherits from Base, then
// whatever TextURL spells out. The text is cut from the back, portal before options before host,
// and the remainder is the map. Parts missing from the text keep their inherited or default value.
FURL::FURL(FURL* Base, const TCHAR* TextURL, ETravelType Type)
	: Protocol(DefaultProtocol)
	, Port(UrlConfigPort)
	, Map(ReadDefaultMap())
{
	if (Base != nullptr && Type == TRAVEL_Relative)
	{
		Protocol = Base->Protocol;
		Host = Base->Host;
		Map = Base->Map;
		Portal = Base->Portal;
		Port = Base->Port;
	}
	// Partial travel inherits just the options, while relative travel takes these on top of the
	// address copied above. Any other type starts with no options.
	if (Base != nullptr && (Type == TRAVEL_Relative || Type == TRAVEL_Partial))
	{
		Op = Base->Op;
	}

	FString Text = FString(TextURL ? TextURL : TEXT("")).TrimStartAndEnd();
	// Control characters never belong in an address.
	for (int32 I = 0; I < Text.Len(); ++I)
	{
		if (Text[I] < 32)
		{
			Valid = 0;
			return;
		}
	}

	int32 Hash = INDEX_NONE;
	// The portal is split off before the options, so a '?' after the '#' stays in the portal:
	// "X?a#b?c" gives option "a" and portal "b?c".
	if (Text.FindChar(TEXT('#'), Hash))
	{
		Portal = Text.Mid(Hash + 1);
		Text = Text.Left(Hash);
	}

	int32 Question = INDEX_NONE;
	if (Text.FindChar(TEXT('?'), Question))
	{
		TArray<FString> Options;
		Text.Mid(Question + 1).ParseIntoArray(Options, TEXT("?"), true);
		for (const FString& Option : Options)
		{
			// Going through AddOption lets the text override an inherited option with the same key
			// instead of listing it twice.
			AddOption(*Option);
		}
		Text = Text.Left(Question);
	}

	// "protocol://host:port/map"
	const int32 SchemeEnd = Text.Find(TEXT("://"), ESearchCase::CaseSensitive);
	if (SchemeEnd > 0)
	{
		Protocol = Text.Left(SchemeEnd);
		Text = Text.Mid(SchemeEnd + 3);
		int32 Slash = INDEX_NONE;
		FString HostPort = Text;
		if (Text.FindChar(TEXT('/'), Slash))
		{
			HostPort = Text.Left(Slash);
			Text = Text.Mid(Slash);
		}
		else
		{
			// With no slash after the host there is no map in the text; emptying it keeps the Map
			// chosen earlier.
			Text.Reset();
		}
		int32 Colon = INDEX_NONE;
		if (HostPort.FindLastChar(TEXT(':'), Colon))
		{
			const FString PortText = HostPort.Mid(Colon + 1);
			if (!PortText.IsNumeric())
			{
				Valid = 0;
				return;
			}
			Port = FCString::Atoi(*PortText);
			HostPort = HostPort.Left(Colon);
		}
		Host = HostPort;
	}
	else if (!Text.IsEmpty() && !Text.StartsWith(TEXT("/")))
	{
		// A bare "host[:port]" (a dotted address or one with a port) connects to a server.
		int32 Colon = INDEX_NONE;
		const bool bHasColon = Text.FindLastChar(TEXT(':'), Colon);
		const FString HostPart = bHasColon ? Text.Left(Colon) : Text;
		// A plain word such as "Arena" fails all three tests and is used as a map name below.
		const bool bLooksLikeHost = bHasColon || HostPart.Contains(TEXT(".")) || HostPart.Equals(TEXT("localhost"));
		if (bLooksLikeHost)
		{
			if (bHasColon)
			{
				const FString PortText = Text.Mid(Colon + 1);
				if (!PortText.IsNumeric())
				{
					Valid = 0;
					return;
				}
				Port = FCString::Atoi(*PortText);
			}
			Host = HostPart;
			Text.Reset();
		}
	}

	if (!Text.IsEmpty())
	{
		int32 Dot = INDEX_NONE;
		if (Text.FindChar(TEXT('.'), Dot))
		{
			Text = Text.Left(Dot);
		}
		Map = Text;
	}
}

bool FURL::IsInternal() const
{
	return Protocol == DefaultProtocol;
}

bool FURL::IsLocalInternal() const
{
	return IsInternal() && Host.IsEmpty();
}

FString FURL::GetHostPortString() const
{
	return Port != DefaultPort ? FString::Printf(TEXT("%s:%d"), *Host, Port) : Host;
}

FString FURL::ToString(bool FullyQualified) const
{
	FString Result;
	if (Protocol != DefaultProtocol || FullyQualified)
	{
		Result += Protocol;
		Result += TEXT(":");
		if (!Host.IsEmpty())
		{
			Result += TEXT("//");
		}
	}
	if (!Host.IsEmpty() || Port != DefaultPort)
	{
		Result += GetHostPortString();
		Result += TEXT("/");
	}
	Result += Map;
	for (const FString& Option : Op)
	{
		Result += TEXT("?");
		Result += Option;
	}
	if (!Portal.IsEmpty())
	{
		Result += TEXT("#");
		Result += Portal;
	}
	return Result;
}

void FURL::AddOption(const TCHAR* Str)
{
	if (Str == nullptr || *Str == 0)
	{
		return;
	}
	const FString Option(Str);
	const FString Key = OptionKey(Option);
	for (FString& Existing : Op)
	{
		if (OptionKey(Existing).Equals(Key, ESearchCase::IgnoreCase))
		{
			// Replaces in place, so the option keeps its position, which operator== depends on.
			// Adding "name=Ann" to "Name=Bob", "listen" gives "name=Ann", "listen".
			Existing = Option;
			return;
		}
	}
	Op.Add(Option);
}

void FURL::RemoveOption(const TCHAR* Key, const TCHAR* Section, const FString& Filename)
{
	(void)Section;
	(void)Filename;
	if (Key == nullptr)
	{
		return;
	}
	FString Match(Key);
	// Accepts the key with or without a trailing '=', as GetOption does.
	if (Match.EndsWith(TEXT("=")))
	{
		Match = Match.Left(Match.Len() - 1);
	}
	// Runs backwards so that RemoveAt does not shift entries still to be visited.
	for (int32 I = Op.Num() - 1; I >= 0; --I)
	{
		if (OptionKey(Op[I]).Equals(Match, ESearchCase::IgnoreCase))
		{
			Op.RemoveAt(I);
		}
	}
}

bool FURL::HasOption(const TCHAR* Test) const
{
	return GetOption(Test, nullptr) != nullptr;
}

// The result points into the string stored in Op, so it is valid only until the options change or
// this object goes away. Copy it to keep it longer.
const TCHAR* FURL::GetOption(const TCHAR* Match, const TCHAR* Default) const
{
	if (Match == nullptr || *Match == 0)
	{
		return Default;
	}
	FString Key(Match);
	if (Key.EndsWith(TEXT("=")))
	{
		Key = Key.Left(Key.Len() - 1);
	}
	for (const FString& Option : Op)
	{
		int32 Eq = INDEX_NONE;
		if (Option.FindChar(TEXT('='), Eq))
		{
			if (Option.Left(Eq).Equals(Key, ESearchCase::IgnoreCase))
			{
				// Skips the key and the '=': in "Name=Bob" Eq is 4, so the pointer starts at index
				// 5, "Bob".
				return *Option + Eq + 1;
			}
		}
		else if (Option.Equals(Key, ESearchCase::IgnoreCase))
		{
			// An option without a value returns its terminator, an empty string rather than null.
			// HasOption needs this to tell a present flag from a missing one.
			return *Option + Option.Len();
		}
	}
	return Default;
}

bool FURL::operator==(const FURL& Other) const
{
	if (Protocol != Other.Protocol || Host != Other.Host || Map != Other.Map || Port != Other.Port || Op.Num() != Other.Op.Num() || Portal != Other.Portal)
	{
		return false;
	}
	// Options are compared by position, so the same options in a different order make two
	// addresses unequal.
	for (int32 I = 0; I < Op.Num(); ++I)
	{
		if (Op[I] != Other.Op[I])
		{
			return false;
		}
	}
	return true;
}

// Network version -------------------------------------------------------------------------------

FNetworkVersion::FGetLocalNetworkVersionOverride FNetworkVersion::GetLocalNetworkVersionOverride;
FNetworkVersion::FIsNetworkCompatibleOverride FNetworkVersion::IsNetworkCompatibleOverride;

// The engine number fills the upper 16 bits and the game number the lower ones: engine 2 and game
// 5 give 131077. The game number must stay below 65536 or it would run into the engine's bits.
// Passing false skips the delegate, which lets a bound override ask for the built-in value without
// calling itself.
uint32 FNetworkVersion::GetLocalNetworkVersion(bool AllowOverrideDelegate)
{
	if (AllowOverrideDelegate && GetLocalNetworkVersionOverride.IsBound())
	{
		return GetLocalNetworkVersionOverride.Execute();
	}
	// The engine's protocol number combined with the game's, stable for a build.
	return (GetEngineNetworkProtocolVersion() << 16) | GetGameNetworkProtocolVersion();
}

bool FNetworkVersion::IsNetworkCompatible(uint32 LocalNetworkVersion, uint32 RemoteNetworkVersion)
{
	// A bound override decides alone; without one, only identical versions are compatible.
	if (IsNetworkCompatibleOverride.IsBound())
	{
		return IsNetworkCompatibleOverride.Execute(LocalNetworkVersion, RemoteNetworkVersion);
	}
	return LocalNetworkVersion == RemoteNetworkVersion;
}
