#pragma once

// A heavy user's phone, made up: an address book of many people (Chinese
// names mostly, some Latin ones, a few with two numbers) and a call history
// of many records, written where the app reads them.

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/device/AddressBookPerson.h"
#include "platform/device/VCard.h"
#include "platform/storage/FileIO.h"

namespace vk::bench {

// `count` people; with `numbersEach` above 0 every person has that many
// numbers, else one (every eighth person two).
inline std::vector<AddressBookPerson> heavyUserPeople(int count, int numbersEach = 0) {
    static const char* const families[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙",
                                           "马", "朱", "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋",
                                           "唐", "曾", "单", "查", "欧阳", "司马"};
    static const char* const givens[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳",
                                         "杰", "娟", "涛", "明", "超", "霞", "平", "刚", "建华", "志强", "晓东", "海燕"};
    static const char* const latinGiven[] = {"Anna", "Ben", "Chris", "Diana", "Eric", "Fiona", "George", "Helen",
                                             "Ivan", "Julia", "Kevin", "Linda", "Maria", "Peter"};
    static const char* const latinFamily[] = {"Brown", "Garcia", "Lee", "Smith", "Miller", "Wilson", "Taylor",
                                              "Young", "Clark", "Lopez"};
    std::mt19937 random(20240611);
    std::vector<AddressBookPerson> people(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < people.size(); ++i) {
        AddressBookPerson& p = people[i];
        if (random() % 10 == 0) {
            p.firstName = latinGiven[random() % std::size(latinGiven)];
            p.lastName = latinFamily[random() % std::size(latinFamily)];
        } else {
            p.lastName = families[random() % std::size(families)];
            p.firstName = givens[random() % std::size(givens)];
        }
        const int numbers = numbersEach > 0 ? numbersEach : (i % 8 == 7 ? 2 : 1);
        for (int k = 0; k < numbers; ++k) {
            std::string number = "1" + std::to_string(30 + random() % 60) + std::to_string(10000000 + random() % 89999999);
            if (k % 4 == 1) number = "+86 " + number;
            // Many numbers: every third with a label of the user's own, as the
            // hotline's lines are labelled.
            std::string label = k == 0 ? phone_label::mobile : phone_label::home;
            if (numbersEach > 0 && k % 3 == 2) label = "专线" + std::to_string(k);
            p.phones.push_back({std::move(label), std::move(number)});
        }
    }
    return people;
}

// Writes the people as the address-book file, each with its record id.
inline bool writeHeavyUserBook(const std::filesystem::path& file, std::vector<AddressBookPerson> people) {
    for (std::size_t i = 0; i < people.size(); ++i) people[i].recordId = static_cast<std::int64_t>(i) + 1;
    return writeFileAtomically(file, VCard::write(people, NameOrder::LastNameFirst));
}

// Writes `count` call records into the call-record database file, in one
// transaction, as the app's table holds them.
inline bool writeHeavyUserRecords(const std::filesystem::path& file, int count) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    bool ok = sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS CallHistory (RecordID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "CallNoName TEXT, CallNo TEXT, Minute REAL , CallTime TEXT, Type REAL);"
                           "BEGIN",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO CallHistory (CallNoName, CallNo, Minute, CallTime, Type) "
                                  "VALUES (?, ?, 0, ?, 0)",
                                  -1, &insert, nullptr) == SQLITE_OK;
    static const char* const names[] = {"陌生人", "张伟", "李娜", "中国移动", "王芳", "Kevin Lee", "刘洋"};
    std::mt19937 random(7);
    for (int i = 0; ok && i < count; ++i) {
        const std::string number = "1" + std::to_string(30 + random() % 60) + std::to_string(10000000 + random() % 89999999);
        char time[32];
        std::snprintf(time, sizeof time, "2026-%02d-%02d %02d:%02d:%02d", 1 + i / 40000 % 12, 1 + i / 1400 % 28,
                      i / 60 % 24, i % 60, (i * 7) % 60);
        const char* name = names[random() % std::size(names)];
        ok = sqlite3_bind_text(insert, 1, name, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_text(insert, 2, number.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_bind_text(insert, 3, time, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace vk::bench
