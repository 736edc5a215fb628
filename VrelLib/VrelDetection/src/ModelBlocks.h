// The two model blocks embedded in the library (models/charset.model and
// models/language.model, written by tools/TrainModels.py); generated into the build.
#pragma once

#include <cstddef>

namespace VrelDetectionImpl {

extern const unsigned char kCharsetModel[];
extern const std::size_t kCharsetModelSize;
extern const unsigned char kLanguageModel[];
extern const std::size_t kLanguageModelSize;

}  // namespace VrelDetectionImpl
