#include "System/VornicJoiningAccountCheck.h"

#include "CappedResponseBody.h"
#include "Dom/JsonObject.h"
#include "HAL/PlatformTime.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Misc/LimitSetting.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicJoiningAccount, Log, All);

namespace VornicJoiningAccount
{
	namespace
	{
		const TLimitSetting<int32> MaxIdChars(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxJoiningAccountIdChars"), 128, 1, MAX_int32,
			ELimitIni::Game);
		const TLimitSetting<int32> MaxTokenChars(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxJoiningAccountTokenChars"), 4096, 1,
			MAX_int32, ELimitIni::Game);
		const TLimitSetting<int64> MaxAnswerBytes(TEXT("/Script/VornicRIZiziri.VornicViewerGameMode"), TEXT("MaxJoiningAccountAnswerBytes"), 64 * 1024,
			1, MAX_int64, ELimitIni::Game);

		// Account ids are GUIDs or similar plain names; they are logged and compared, so nothing else passes.
		bool IsPlainId(const FString& Id)
		{
			if (Id.IsEmpty() || Id.Len() > MaxIdChars.Get())
			{
				return false;
			}
			for (const TCHAR Ch : Id)
			{
				const bool bAlnum = (Ch >= TCHAR('a') && Ch <= TCHAR('z')) || (Ch >= TCHAR('A') && Ch <= TCHAR('Z')) || (Ch >= TCHAR('0') && Ch <= TCHAR('9'));
				if (!bAlnum && Ch != TCHAR('-') && Ch != TCHAR('_') && Ch != TCHAR('.') && Ch != TCHAR('@'))
				{
					return false;
				}
			}
			return true;
		}

		// A bearer token is visible ASCII without spaces: nothing that could end the header it goes into.
		bool IsPlainToken(const FString& Token)
		{
			if (Token.IsEmpty() || Token.Len() > MaxTokenChars.Get())
			{
				return false;
			}
			for (const TCHAR Ch : Token)
			{
				if (Ch <= 0x20 || Ch >= 0x7F)
				{
					return false;
				}
			}
			return true;
		}

		// Empty when the answer is the claimed account's record, with the user id the record gives
		// in OutUserId; otherwise what it was instead.
		FString Refusal(const FString& ClaimedId, const FHttpResponsePtr& Response, bool bConnected, const FCappedResponseBody& Body, int32& OutUserId)
		{
			OutUserId = -1;
			if (Body.IsOverCap())
			{
				return FString::Printf(TEXT("an answer over %lld bytes"), static_cast<long long>(Body.GetMaxBytes()));
			}
			if (!bConnected || !Response.IsValid())
			{
				return TEXT("no answer");
			}
			const int32 Code = Response->GetResponseCode();
			if (Code < 200 || Code > 299)
			{
				return FString::Printf(TEXT("answered %d"), Code);
			}
			TSharedPtr<FJsonObject> Answer;
			const TSharedPtr<FJsonObject>* Record = nullptr;
			FString Guid;
			if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Body.GetText()), Answer) || !Answer.IsValid() ||
				!Answer->TryGetObjectField(TEXT("data"), Record) || Record == nullptr || !(*Record)->TryGetStringField(TEXT("guid"), Guid))
			{
				return TEXT("no user record");
			}
			if (!Guid.Equals(ClaimedId, ESearchCase::IgnoreCase))
			{
				return TEXT("another account's record");
			}
			// The numeric id the service's other calls name the user by, as a signed-in viewer reads it.
			double UserId = -1.0;
			if ((*Record)->TryGetNumberField(TEXT("user_id"), UserId) && FMath::IsFinite(UserId) && UserId >= 0.0 && UserId < double(MAX_int32) + 1.0)
			{
				OutUserId = static_cast<int32>(UserId);
			}
			return FString();
		}

		// What became of the player is said by its login (it may have gone meanwhile).
		void Refuse(const FString& ClaimedId, const FString& Why, FRefusalLines& Lines, const TFunction<void(bool, int32)>& OnDone)
		{
			int32 Held = 0;
			if (Lines.Log.Say(FPlatformTime::Seconds(), Lines.IntervalSeconds, Held))
			{
				const FString Since = Held > 0 ? FString::Printf(TEXT(" (%d more were not confirmed since the last line)"), Held) : FString();
				UE_LOG(LogVornicJoiningAccount, Log, TEXT("The web service did not confirm the account a joining player names (%s: %s)%s"),
					IsPlainId(ClaimedId) ? *ClaimedId : TEXT("a malformed id"), *Why, *Since);
			}
			OnDone(false, -1);
		}
	}

	TFunction<void()> Check(const FString& Origin, const FString& ClaimedId, const FString& Token, float TimeoutSeconds, const TSharedRef<FRefusalLines>& Lines,
		TFunction<void(bool, int32)> OnDone)
	{
		if (!IsPlainId(ClaimedId) || !IsPlainToken(Token))
		{
			Refuse(ClaimedId, TEXT("a malformed claim, not sent"), *Lines, OnDone);
			return TFunction<void()>();
		}
		FString Url = Origin;
		Url.RemoveFromEnd(TEXT("/"));
		Url += TEXT("/user/display");
		if (!FVornicRestAPI::Get().IsAllowedUrl(Url))
		{
			Refuse(ClaimedId, TEXT("the web service's address is not one a token may go to"), *Lines, OnDone);
			return TFunction<void()>();
		}
		const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		// The door's own connections to the web service: nothing a guest names can take them.
		Request->SetConnectionPool(EHttpConnectionPool::Admission);
		Request->SetVerb(TEXT("GET"));
		Request->SetURL(Url);
		Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + Token);
		Request->SetTimeout(TimeoutSeconds);
		const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = FCappedResponseBody::Attach(*Request, MaxAnswerBytes.Get());
		// Set by the server's cancel (a capped answer cancels its request too, and is said).
		const TSharedRef<bool> bCancelled = MakeShared<bool>(false);
		Request->OnProcessRequestComplete().BindLambda([ClaimedId, Body, OnDone, Lines, bCancelled](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
			if (*bCancelled)
			{
				// Its player went: nobody waits for a word of it.
				OnDone(false, -1);
				return;
			}
			int32 UserId = -1;
			const FString Why = Refusal(ClaimedId, Response, bConnected, *Body, UserId);
			if (!Why.IsEmpty())
			{
				Refuse(ClaimedId, Why, *Lines, OnDone);
				return;
			}
			OnDone(true, UserId);
		});
		// A request that cannot start is completed as a failure all the same.
		Request->ProcessRequest();
		return [Weak = TWeakPtr<IHttpRequest, ESPMode::ThreadSafe>(Request), bCancelled]() {
			const TSharedPtr<IHttpRequest, ESPMode::ThreadSafe> Running = Weak.Pin();
			if (Running.IsValid() && !EHttpRequestStatus::IsFinished(Running->GetStatus()))
			{
				*bCancelled = true;
				Running->CancelRequest();
			}
		};
	}
}
