// The interface through which the benchmark drives each search engine: add documents, commit,
// reopen for searching, run a query into the list of matching documents, measure the index.
// Not thread-safe: one engine per benchmark process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BenchCorpus.h"

namespace IndexBench {

class BenchEngine {
public:
    virtual ~BenchEngine() = default;
    virtual void Add(const BenchDocument& doc) = 0;
    virtual void Commit() = 0;
    // Closes the writer and opens the index again for searching.
    virtual void Reopen() = 0;
    // Fills ids with the matching documents by their corpus numbers (Corpus::Document's i, in
    // any order) and returns their count; -1 when the engine refused the query.
    virtual std::int64_t Run(const BenchQuery& query, std::vector<std::int64_t>& ids) = 0;
    // The query as the engine's own text (for warnings).
    virtual std::string Describe(const BenchQuery& query) = 0;
    virtual void Close() = 0;
};

// Each creates an empty index in folder (which exists and is empty).
std::unique_ptr<BenchEngine> CreateDesktopIndexEngine(const std::string& folder);
std::unique_ptr<BenchEngine> CreateXapianEngine(const std::string& folder);
std::unique_ptr<BenchEngine> CreateFts5Engine(const std::string& folder);

}  // namespace IndexBench
