#include "Files/FilesLog.h"

#include "Containers/UnrealString.h"
#include "Logging/LogMacros.h"

#include <cstring>

namespace UE::Files::Private
{
	namespace
	{
		// Categories live inside functions so that lines logged while libraries load (console
		// variables registering) never meet an unconstructed category.
		template <typename CategoryType>
		void Emit(CategoryType& Category, ELogLevel Level, const FString& Message)
		{
			switch (Level)
			{
			case ELogLevel::Error: UE_LOG(Category, Error, TEXT("%s"), *Message); break;
			case ELogLevel::Warning: UE_LOG(Category, Warning, TEXT("%s"), *Message); break;
			case ELogLevel::Display: UE_LOG(Category, Display, TEXT("%s"), *Message); break;
			}
		}
	}

	void LogLine(const char* Category, ELogLevel Level, const std::string& Utf8Message)
	{
		const FString Message{std::string_view(Utf8Message)};
		if (std::strcmp(Category, "LogConfig") == 0)
		{
			DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, All);
			Emit(LogConfig, Level, Message);
		}
		else if (std::strcmp(Category, "LogConsoleManager") == 0)
		{
			DEFINE_LOG_CATEGORY_STATIC(LogConsoleManager, Log, All);
			Emit(LogConsoleManager, Level, Message);
		}
		else if (std::strcmp(Category, "LogStreaming") == 0)
		{
			DEFINE_LOG_CATEGORY_STATIC(LogStreaming, Log, All);
			Emit(LogStreaming, Level, Message);
		}
		else
		{
			DEFINE_LOG_CATEGORY_STATIC(LogFileManager, Log, All);
			Emit(LogFileManager, Level, Message);
		}
	}
}
