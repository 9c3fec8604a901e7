// Learning commands: learning-system sign-in, organisations, lessons, the learning record store
// and training attributes.
#include "Engine/Engine.h"
#include "Managers/VornicDatabaseManager.h"
#include "Misc/Base64.h"
#include "Rest/VornicRestManager.h"
#include "VornicRestInternal.h"
#include "Misc/Redaction.h"

using namespace VornicRest;

namespace
{
	// ---- learning-system sign-in ----

	// Development builds only: a red line for 20 seconds, every message added, newest on top.
	void ShowLMSMessage(const FString& Text)
	{
#if !UE_BUILD_SHIPPING
		if (GEngine && IsInGameThread())
		{
			GEngine->AddOnScreenDebugMessage(-1, 20.0f, FColor::Red, Text, true);
		}
#else
		(void)Text;
#endif
	}

	// The answer without its credentials (fields of secret names left out, text values filtered),
	// as indented JSON.
	void ShowLMSLoginAnswer(const TSharedPtr<FJsonObject>& Answer)
	{
		TSharedPtr<FJsonObject> Shown = MakeShared<FJsonObject>();
		for (const auto& Pair : Answer->Values)
		{
			FString Value;
			if (FRedaction::IsSecretName(Pair.Key))
			{
				continue;
			}
			if (Pair.Value.IsValid() && Pair.Value->Type == EJson::String && Pair.Value->TryGetString(Value))
			{
				Shown->SetStringField(Pair.Key, FRedaction::Text(Value));
			}
			else
			{
				Shown->SetField(Pair.Key, Pair.Value);
			}
		}
		FString Text;
		FVornicRestAPI::JSONToString(Shown, Text, false);
		ShowLMSMessage(TEXT("DEZ Login Response ") + Text);
	}

	template <typename CommandType>
	void FailLMS(const CommandType& Command, const FString& Code, bool bExceeded, EVornicLMSError Kind)
	{
		Command.OnFailure.ExecuteIfBound(Code, bExceeded, Kind);
	}

	// "client_auth", else HTTP Basic of key and secret; false when neither is given.
	bool AuthorisationText(const TSharedPtr<FJsonObject>& Answer, FString& OutText)
	{
		const FString ClientAuth = Str(Answer, TEXT("client_auth"));
		if (!ClientAuth.IsEmpty())
		{
			OutText = ClientAuth;
			return true;
		}
		const FString Key = Str(Answer, TEXT("client_key"));
		const FString Secret = Str(Answer, TEXT("client_secret_key"));
		if (Key.IsEmpty() || Secret.IsEmpty())
		{
			return false;
		}
		const FTCHARToUTF8 Utf8(*(Key + TEXT(":") + Secret));
		TArray<uint8> Bytes;
		Bytes.Append(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
		OutText = FString(TEXT("Basic ")) + FBase64::Encode(Bytes);
		return true;
	}

	template <typename CommandType>
	bool AcceptLMS(const TSharedPtr<FJsonObject>& Answer, const CommandType& Command, EVornicLMSError Kind)
	{
		if (!Answer.IsValid())
		{
			FailLMS(Command, TEXT("E_000001"), false, Kind);
			return false;
		}
		if (!Bool(Answer, TEXT("status")))
		{
			FailLMS(Command, Str(Answer, TEXT("status_code")), Bool(Answer, TEXT("exceeded_limit")), Kind);
			return false;
		}
		return true;
	}

	void OnLMSLogin(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FLMSLoginCommand>& Command)
	{
		if (Answer.IsValid())
		{
			ShowLMSLoginAnswer(Answer);
		}
		if (!AcceptLMS(Answer, *Command, EVornicLMSError::e_xAPI_ERROR))
		{
			return;
		}
		FString Authorisation;
		if (!AuthorisationText(Answer, Authorisation))
		{
			FailLMS(*Command, TEXT("E_000007"), false, EVornicLMSError::e_xAPI_ERROR);
			return;
		}
		Command->OnSuccess.ExecuteIfBound(Authorisation, Str(Answer, TEXT("endpoint")), Str(Answer, TEXT("content_title")), Int(Answer, TEXT("lms_version")));
	}

	void OnVRLMSLogin(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FVRLMSLoginCommand>& Command)
	{
		if (!AcceptLMS(Answer, *Command, EVornicLMSError::e_VR_ERROR))
		{
			return;
		}
		FString Authorisation;
		if (!AuthorisationText(Answer, Authorisation))
		{
			FailLMS(*Command, TEXT("E_000007"), false, EVornicLMSError::e_VR_ERROR);
			return;
		}
		const FString Endpoint = Str(Answer, TEXT("endpoint"));
		if (Endpoint.IsEmpty())
		{
			FailLMS(*Command, TEXT("E_000008"), false, EVornicLMSError::e_VR_ERROR);
			return;
		}
		FString Actor;
		const TSharedPtr<FJsonValue> ActorValue = Answer->TryGetField(TEXT("actor"));
		if (!IsObject(ActorValue) || !FVornicRestAPI::JSONToString(ValueObj(ActorValue), Actor, false))
		{
			Actor.Empty();
		}
		Command->OnSuccess.ExecuteIfBound(Authorisation, Endpoint, Str(Answer, TEXT("content_title")), Actor, Int(Answer, TEXT("lms_version")));
	}

	// ---- organisations and lessons ----

	void OnGetOrgs(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetOrgsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FOrgData>> Orgs;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("data")))
		{
			TSharedPtr<FOrgData> Org = MakeShared<FOrgData>();
			Org->OrgGuid = Str(ValueObj(Value), TEXT("organization_guid"));
			Org->OrgName = Str(ValueObj(Value), TEXT("organization_name"));
			if (!Org->OrgGuid.IsEmpty())
			{
				Orgs.Add(Org);
			}
		}
		Command->OnSuccess.ExecuteIfBound(Orgs);
	}

	// Rewrites each course and lesson as a content item and reads it with the content item reader.
	TArray<TSharedPtr<FCourseData>> ReadCourses(const TArray<TSharedPtr<FJsonValue>>& Courses, EModelCategory Category)
	{
		FVornicRestManager& Manager = FVornicRestManager::Get();
		TArray<TSharedPtr<FCourseData>> Result;
		for (const TSharedPtr<FJsonValue>& CourseValue : Courses)
		{
			const TSharedPtr<FJsonObject> Course = ValueObj(CourseValue);
			const FString CourseGuid = Str(Course, TEXT("course_guid"));
			Course->SetStringField(TEXT("content_type"), TEXT("course"));
			Course->SetStringField(TEXT("title"), Str(Course, TEXT("course_name")));
			Course->SetStringField(TEXT("guid"), CourseGuid);
			Course->SetNumberField(TEXT("is_main"), 1);
			TSharedPtr<FCourseData> CourseData = MakeShared<FCourseData>();
			for (const TSharedPtr<FJsonValue>& LessonValue : Arr(Course, TEXT("lessons")))
			{
				const TSharedPtr<FJsonObject> Lesson = ValueObj(LessonValue);
				Lesson->SetStringField(TEXT("content_type"), TEXT("lesson"));
				Lesson->SetStringField(TEXT("guid"), Str(Lesson, TEXT("content_guid")));
				Lesson->SetStringField(TEXT("title"), Str(Lesson, TEXT("content_title")));
				Lesson->SetNumberField(TEXT("is_main"), 0);
				Lesson->SetStringField(TEXT("thumbnail"), Str(Lesson, TEXT("thumbnail_url")));
				TSharedPtr<FLessonData> LessonData = MakeShared<FLessonData>();
				if (Has(Lesson, TEXT("remaining_attempts")))
				{
					LessonData->RemainingAttempts = Int(Lesson, TEXT("remaining_attempts"));
				}
				LessonData->Item = Manager.ProcessContentItem(Lesson, CourseGuid, Category);
				CourseData->Lessons.Add(LessonData);
			}
			CourseData->Item = Manager.ProcessContentItem(Course, FString(), Category);
			Result.Add(CourseData);
		}
		return Result;
	}

	void OnGetUserLessons(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetUserLessonsCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(ReadCourses(Arr(Answer, TEXT("data")), EModelCategory::eUSER));
		}
	}

	void OnGetSharedLessons(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetSharedLessonsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		FSharedLessonsMap Map;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("data")))
		{
			const TSharedPtr<FJsonObject> OrgObject = ValueObj(Value);
			TArray<TSharedPtr<FCourseData>> Courses = ReadCourses(Arr(OrgObject, TEXT("courses")), EModelCategory::eSHARED);
			TSharedPtr<FOrgData> Org = MakeShared<FOrgData>();
			Org->OrgGuid = Str(OrgObject, TEXT("org_guid"));
			Org->OrgName = Str(OrgObject, TEXT("org_name"));
			Map.Add(Org, MoveTemp(Courses));
		}
		Command->OnSuccess.ExecuteIfBound(Map);
	}

	void OnGetDefaultLRS(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetDefaultLRSCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			const TSharedPtr<FJsonObject> Data = Obj(Answer, TEXT("data"));
			Command->OnSuccess.ExecuteIfBound(Str(Data, TEXT("default_endpoint")), Str(Data, TEXT("default_api_key")), Str(Data, TEXT("default_secret_key")));
		}
	}

	// ---- training attributes ----

	void OnGetAttribute(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetAttributeCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Obj(Answer, TEXT("data")), TEXT("value")));
		}
	}

	void OnGetDynamicAttributesToken(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetAttributesTokenCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("access_token")), Str(Answer, TEXT("server_url")));
		}
	}

	enum class EAttributeScope { UserInContent, Content, User, None };

	EAttributeScope ScopeOf(const FString& ContentGuid, int32 UserId)
	{
		if (!ContentGuid.IsEmpty())
		{
			return UserId != -1 ? EAttributeScope::UserInContent : EAttributeScope::Content;
		}
		return UserId != -1 ? EAttributeScope::User : EAttributeScope::None;
	}

	// The user check shared by both attribute builders, and the scope check: true when the record
	// may be sent; otherwise its failure has been delivered.
	template <typename CommandType>
	bool CheckAttributeRecord(const CommandType& Command, EAttributeScope& OutScope)
	{
		if (Command.bUserRequired && Command.UserId == -1)
		{
			Command.OnFailure.ExecuteIfBound(FString(TEXT("No User Found")));
			return false;
		}
		OutScope = ScopeOf(Command.ContentGuid, Command.UserId);
		if (OutScope == EAttributeScope::None)
		{
			Command.OnFailure.ExecuteIfBound(FString(TEXT("E_000002")));
			return false;
		}
		return true;
	}
}

// ---- learning-system sign-in ----

void FVornicRestManager::LMSLogin(TSharedPtr<FLMSLoginCommand> Command)
{
	TSharedPtr<FJsonObject> Actor;
	if (!FVornicRestAPI::StringToJSON(Command->actor, Actor))
	{
		ShowLMSMessage(TEXT("Unable to Process Actor"));
		FailLMS(*Command, TEXT("E_000005"), false, EVornicLMSError::e_xAPI_ERROR);
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetObjectField(TEXT("actor"), Actor);
	Body->SetStringField(TEXT("content_guid"), Command->content_guid);
	Body->SetStringField(TEXT("endpoint"), Command->endpoint);
	Body->SetStringField(TEXT("client_auth"), Command->client_auth);
	Body->SetStringField(TEXT("lesson_guid"), Command->lesson_guid);
	FString Text;
	if (!FVornicRestAPI::JSONToString(Body, Text, false))
	{
		FailLMS(*Command, TEXT("E_000006"), false, EVornicLMSError::e_xAPI_ERROR);
		return;
	}
	Send(ERestCommand::LMSLogin, Command, FString(), Body, &OnLMSLogin);
}

void FVornicRestManager::VRLMSLogin(TSharedPtr<FVRLMSLoginCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("content_guid"), Command->content_guid);
	Body->SetStringField(TEXT("lesson_guid"), Command->lesson_guid);
	Body->SetStringField(TEXT("org_guid"), Command->org_guid);
	Body->SetBoolField(TEXT("save_student_to_course"), Command->save_student_to_course);
	Body->SetBoolField(TEXT("check_attempts"), Command->check_attempts);
	FString Text;
	if (!FVornicRestAPI::JSONToString(Body, Text, false))
	{
		FailLMS(*Command, TEXT("E_000006"), false, EVornicLMSError::e_VR_ERROR);
		return;
	}
	Send(ERestCommand::VRLMSLogin, Command, FString(), Body, &OnVRLMSLogin);
}

// ---- organisations, lessons, record store ----

void FVornicRestManager::GetOrgs(TSharedPtr<FGetOrgsCommand> Command)
{
	Send(ERestCommand::GetOrgs, Command, FString(), nullptr, &OnGetOrgs);
}

void FVornicRestManager::SetActiveOrg(TSharedPtr<FSetActiveOrgCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("org_guid"), Command->OrgGuid);
	Send(ERestCommand::SetActiveOrg, Command, FString(), Body, &OnVoid<FSetActiveOrgCommand>);
}

void FVornicRestManager::GetSharedLessons(TSharedPtr<FGetSharedLessonsCommand> Command)
{
	Send(ERestCommand::GetSharedLessons, Command, FString(), nullptr, &OnGetSharedLessons);
}

void FVornicRestManager::GetUserLessons(TSharedPtr<FGetUserLessonsCommand> Command)
{
	Send(ERestCommand::GetUserLessons, Command, FString(), nullptr, &OnGetUserLessons);
}

void FVornicRestManager::GetDefaultLRS(TSharedPtr<FGetDefaultLRSCommand> Command)
{
	Send(ERestCommand::GetDefaultLRS, Command, FString(), nullptr, &OnGetDefaultLRS);
}

// ---- training attributes ----

void FVornicRestManager::SetAttribute(TSharedPtr<FSetAttributeCommand> Command)
{
	EAttributeScope Scope = EAttributeScope::None;
	if (!CheckAttributeRecord(*Command, Scope))
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	if (Scope != EAttributeScope::User)
	{
		Body->SetStringField(TEXT("content_guid"), Command->ContentGuid);
	}
	if (Scope != EAttributeScope::Content)
	{
		Body->SetNumberField(TEXT("user_id"), Command->UserId);
	}
	if (Scope != EAttributeScope::User)
	{
		TSharedPtr<FVRPackageMetaData> Package = MakeShared<FVRPackageMetaData>();
		if (FVornicDatabaseManager::Get()->GetVRPackage(Command->ContentGuid, Package, EModelCategory::eNONE, FString())
			&& (Package->Status & int32(EModelStatus::eCLOUD)) != 0)
		{
			Body->SetBoolField(TEXT("is_offline"), false);
		}
	}
	Body->SetStringField(TEXT("key"), Command->Key);
	Body->SetStringField(TEXT("value"), Command->Value);
	const ERestCommand Id = Scope == EAttributeScope::UserInContent ? ERestCommand::SetUserContentAttribute
		: Scope == EAttributeScope::Content ? ERestCommand::SetContentAttribute : ERestCommand::SetUserAttribute;
	Send(Id, Command, FString(), Body, &OnVoid<FSetAttributeCommand>);
}

void FVornicRestManager::GetAttribute(TSharedPtr<FGetAttributeCommand> Command)
{
	EAttributeScope Scope = EAttributeScope::None;
	if (!CheckAttributeRecord(*Command, Scope))
	{
		return;
	}
	const FString UserId = FString::Printf(TEXT("%d"), Command->UserId);
	FString Query;
	ERestCommand Id = ERestCommand::GetUserAttribute;
	switch (Scope)
	{
	case EAttributeScope::UserInContent:
		Id = ERestCommand::GetUserContentAttribute;
		Query = Enc(Command->ContentGuid) + TEXT("&user_id=") + UserId;
		break;
	case EAttributeScope::Content:
		Id = ERestCommand::GetContentAttribute;
		Query = Enc(Command->ContentGuid);
		break;
	default:
		Query = UserId;
		break;
	}
	Send(Id, Command, Query + TEXT("&key=") + Enc(Command->Key), nullptr, &OnGetAttribute);
}

void FVornicRestManager::GetDynamicAttributesToken(TSharedPtr<FGetAttributesTokenCommand> Command)
{
	Send(ERestCommand::GetDynamicAttributesToken, Command, FString(), nullptr, &OnGetDynamicAttributesToken);
}
