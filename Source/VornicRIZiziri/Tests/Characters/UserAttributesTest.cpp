// User attributes: reads and writes by category, the row form, the change event (raised once per
// change, not re-entered by listeners that change nothing) and the room's permission switch.
#include "../Play/PlayTestWorld.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	class UserAttributes : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Play = std::make_unique<FPlayWorld>();
			User = Play->LocalController;
			ASSERT_NE(User, nullptr);
			Handle = AVornicController::OnUserAttributesChanged.AddLambda([this](AVornicController* Changed) {
				if (Changed == User)
				{
					++Events;
				}
			});
		}
		void TearDown() override
		{
			AVornicController::OnUserAttributesChanged.Remove(Handle);
			Play.reset();
		}
		std::unique_ptr<FPlayWorld> Play;
		AVornicController* User = nullptr;
		FDelegateHandle Handle;
		int32 Events = 0;
	};
}

TEST_F(UserAttributes, ValuesLiveInTheirCategoryAndEveryChangeIsAnnounced)
{
	User->SetUserAttribute(TEXT("Team"), TEXT("red"));
	User->SetUserAttributeInCategory(TEXT("Score"), TEXT("10"), TEXT("Quiz"));
	EXPECT_EQ(Events, 2);
	EXPECT_EQ(User->GetUserAttribute(TEXT("team")), TEXT("red"));
	EXPECT_EQ(User->GetUserAttributeFromCategory(TEXT("score"), TEXT("QUIZ")), TEXT("10"));
	EXPECT_EQ(User->GetUserAttributeFromCategory(TEXT("Score"), TEXT("")), TEXT(""));
	EXPECT_TRUE(User->UserHasAttribute(TEXT("Score")));
	EXPECT_FALSE(User->UserHasAttributeInCategory(TEXT("Score"), TEXT("")));
	// A name already in a named category is written there.
	User->SetUserAttribute(TEXT("Score"), TEXT("11"));
	EXPECT_EQ(User->GetUserAttributeFromCategory(TEXT("Score"), TEXT("Quiz")), TEXT("11"));
	// Writing the stored value and removing a missing name still announce a change.
	User->SetUserAttribute(TEXT("Team"), TEXT("red"));
	User->RemoveUserAttribute(TEXT("Missing"));
	EXPECT_EQ(Events, 5);
	User->RemoveUserAttributeFromCategory(TEXT("Score"), TEXT("Quiz"));
	EXPECT_FALSE(User->UserHasAttribute(TEXT("Score")));

	// Rows: [category, name, value]; short rows and rows without a name are skipped, later rows win.
	User->ReplaceUserAttributes({{TEXT(""), TEXT("Team"), TEXT("blue")}, {TEXT("Quiz"), TEXT("Score")}, {TEXT("Quiz"), TEXT(""), TEXT("x")},
		{TEXT("Quiz"), TEXT("Level"), TEXT("1"), TEXT("extra")}, {TEXT("quiz"), TEXT("level"), TEXT("2")}});
	EXPECT_EQ(Events, 7);
	const TArray<TArray<FString>> Rows = User->GetUserAttributeRows();
	ASSERT_EQ(Rows.Num(), 2);
	EXPECT_EQ(Rows[0], (TArray<FString>{TEXT(""), TEXT("Team"), TEXT("blue")}));
	EXPECT_EQ(Rows[1][2], TEXT("2"));
	EXPECT_FALSE(User->UserHasAttribute(TEXT("Score")));
}

TEST_F(UserAttributes, ListenersThatWriteWhatTheyReadDoNotLoop)
{
	// A listener that writes back the value it read (no change) and one that counts a score up to 3.
	int32 Calls = 0;
	const FDelegateHandle Echo = AVornicController::OnUserAttributesChanged.AddLambda([&](AVornicController* Changed) {
		++Calls;
		ASSERT_LT(Calls, 100);
		Changed->SetUserAttribute(TEXT("Team"), Changed->GetUserAttribute(TEXT("Team")));
		const int32 Score = FCString::Atoi(*Changed->GetUserAttribute(TEXT("Score")));
		if (Score > 0 && Score < 3)
		{
			Changed->SetUserAttribute(TEXT("Score"), FString::FromInt(Score + 1));
		}
	});
	User->SetUserAttribute(TEXT("Team"), TEXT("red"));
	EXPECT_EQ(Calls, 1);
	Calls = 0;
	User->SetUserAttribute(TEXT("Score"), TEXT("1"));
	EXPECT_EQ(User->GetUserAttribute(TEXT("Score")), TEXT("3"));
	EXPECT_EQ(Calls, 3);
	AVornicController::OnUserAttributesChanged.Remove(Echo);
}

TEST_F(UserAttributes, RoomPermissionsRaiseTheirEventsOnlyOnChange)
{
	TArray<FString> Heard;
	User->InteractionPermissionChangedEvent.AddLambda([&] { Heard.Add(TEXT("interact")); });
	User->HubMenuPermissionChangedEvent.AddLambda([&] { Heard.Add(TEXT("hub")); });
	User->MicPermissionChangedEvent.AddLambda([&] { Heard.Add(TEXT("mic")); });
	User->ApplyCollabPermissions(true, true);
	EXPECT_TRUE(Heard.IsEmpty());
	User->ApplyCollabPermissions(false, true);
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("interact"), TEXT("hub")}));
	EXPECT_FALSE(User->IsInteractionEnabled());
	EXPECT_FALSE(User->IsHubMenuEnabled());
	User->ApplyCollabPermissions(false, false);
	EXPECT_EQ(Heard.Last(), TEXT("mic"));
	EXPECT_FALSE(User->GetEnableMic());
}
